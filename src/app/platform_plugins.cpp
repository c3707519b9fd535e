#include "app/context.hpp"
#include "app/startup.hpp"
#include "core/hotkey/combo_hotkey.hpp"
#include "core/services/platform_services.hpp"
#include "platform/linux/gtk_pasteboard.hpp"
#include "platform/linux/x11_global_shortcuts.hpp"
#include "platform/linux/x11_script_host.hpp"
#include "platform/linux/xinput_key_monitor.hpp"

#include <glib.h>
#include "updater/linux/libnotify_notifier.hpp"
#include "updater/plugins/shell_plugins.hpp"

namespace tessaryn::app {

void register_platform_plugins(shell::Builder& builder)
{
    // Notifications, updater, process control, global shortcuts: in this order.
    auto updater = updater_configuration();
    for (auto& plugin : updater::make_shell_plugins(nlohmann::json::parse(updater.dump()), std::make_shared<updater::LibnotifyNotifier>()))
        builder.plugin(std::move(plugin));
    // The global-shortcut plugin's one handler toggles the recording on a press.
    builder.global_shortcuts([](shell::AppHandle& app) {
        shell::AppHandle* handle = &app;
        return std::make_shared<platform::X11GlobalShortcuts>(
            [handle](std::function<void()> closure) { handle->run_on_main_thread(std::move(closure)); },
            [handle](shell::Shortcut const& shortcut, shell::ShortcutState state) { handle_shortcut(*handle, shortcut, state); });
    });
}

void register_platform_services(shell::Builder& builder)
{
    // FIXME: the credential store (Secret Service) and the opener join once their Linux
    // implementations are built; until then settings load without secrets.
    auto services = std::make_shared<PlatformServices>();
    services->scripts = std::make_shared<platform::X11ScriptHost>();
    services->pasteboard = std::make_shared<platform::GtkPasteboard>();
    // Key events come from the monitor's own thread; the main loop runs their handler.
    services->key_monitor = std::make_shared<platform::XInputKeyMonitor>([](std::function<void()> closure) {
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(closure)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    });
    builder.manage(std::move(services));
}

}
