#include "updater/plugins/shell_plugins.hpp"

#include "updater/plugins/global_shortcut_plugin.hpp"
#include "updater/plugins/notification_plugin.hpp"
#include "updater/plugins/process_plugin.hpp"
#include "updater/plugins/updater_plugin.hpp"

namespace tessaryn::updater {

std::vector<std::unique_ptr<shell::Plugin>> make_shell_plugins(
    nlohmann::json updater_config, std::shared_ptr<Notifier> notifier)
{
    // One capture serves both: the updater replaces this file, the restart starts it.
    auto image = capture_current_process();
    std::filesystem::path executable = image ? image->executable : std::filesystem::path();
    std::vector<std::unique_ptr<shell::Plugin>> plugins;
    plugins.push_back(std::make_unique<NotificationPlugin>(std::move(notifier)));
    plugins.push_back(std::make_unique<UpdaterPlugin>(std::move(updater_config), std::move(executable)));
    plugins.push_back(std::make_unique<ProcessPlugin>(std::move(image)));
    plugins.push_back(std::make_unique<GlobalShortcutPlugin>());
    return plugins;
}

}
