#include "app/startup.hpp"
#include "core/hotkey/combo_hotkey.hpp"
#include "platform/linux/x11_global_shortcuts.hpp"
#include "updater/linux/libnotify_notifier.hpp"
#include "updater/plugins/shell_plugins.hpp"

namespace tessaryn::app {

namespace {

    // The shortcut registry over XGrabKey; every press and release goes to handle_shortcut.
    std::shared_ptr<shell::GlobalShortcuts> make_x11_shortcuts(shell::AppHandle& app)
    {
        return std::make_shared<platform::X11GlobalShortcuts>(
            [&app](std::function<void()> closure) { app.run_on_main_thread(std::move(closure)); },
            [&app](shell::Shortcut const& shortcut, shell::ShortcutState state) {
                handle_shortcut(app, shortcut, state);
            });
    }

}

void register_platform_plugins(shell::Builder& builder)
{
    for (auto& plugin : updater::make_shell_plugins(std::make_shared<updater::LibnotifyNotifier>(), make_x11_shortcuts))
        builder.plugin(std::move(plugin));
}

}
