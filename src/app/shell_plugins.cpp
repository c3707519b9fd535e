#include "app/shell_plugins.hpp"

#include "shell/plugins/notification_plugin.hpp"
#include "shell/plugins/process_plugin.hpp"
#include "updater/updater_plugin.hpp"

namespace tessaryn::app {

std::vector<std::unique_ptr<shell::Plugin>> make_shell_plugins(
    std::shared_ptr<platform::Notifier> notifier, shell::GlobalShortcutPlugin::BackendFactory make_shortcuts)
{
    // One capture serves both: the updater replaces this file, the restart starts it.
    auto image = capture_current_process();
    std::filesystem::path executable = image ? image->executable : std::filesystem::path();
    std::vector<std::unique_ptr<shell::Plugin>> plugins;
    plugins.push_back(std::make_unique<shell::NotificationPlugin>(std::move(notifier)));
    plugins.push_back(std::make_unique<updater::UpdaterPlugin>(std::move(executable)));
    plugins.push_back(std::make_unique<shell::ProcessPlugin>(std::move(image)));
    plugins.push_back(std::make_unique<shell::GlobalShortcutPlugin>(std::move(make_shortcuts)));
    return plugins;
}

}
