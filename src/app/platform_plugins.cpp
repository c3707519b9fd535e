#include "app/context.hpp"
#include "app/shell_plugins.hpp"
#include "app/startup.hpp"
#include "core/dictation/failure_notice.hpp"
#include "core/hotkey/combo_hotkey.hpp"
#include "core/readiness/readiness.hpp"
#include "core/services/platform_services.hpp"
#include "core/settings/credential_store_choice.hpp"
#include "platform/linux/dbus/bus_readiness.hpp"
#include "platform/linux/dbus/libnotify_notifier.hpp"
#include "platform/linux/dbus/secret_service_probe.hpp"
#include "platform/linux/dbus/secret_service_store.hpp"
#include "platform/linux/dbus/xdg_opener.hpp"
#include "platform/linux/gtk/gtk_pasteboard.hpp"
#include "platform/linux/sound/pulse_audio_input.hpp"
#include "platform/linux/x11/x11_global_shortcuts.hpp"
#include "platform/linux/x11/x11_readiness.hpp"
#include "platform/linux/x11/x11_script_host.hpp"
#include "platform/linux/x11/xinput_key_monitor.hpp"

#include <glib.h>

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
    // One notifier for the pages' plugin and the core's failure notices.
    auto notifier = std::make_shared<platform::LibnotifyNotifier>();
    builder.manage(std::make_shared<FailureNotifier>(FailureNotifier { notifier }));
    // Notifications, updater, process control, global shortcuts: in this order.
    for (auto& plugin : make_shell_plugins(notifier, make_x11_shortcuts))
        builder.plugin(std::move(plugin));
}

void register_platform_services(shell::Builder& builder)
{
    auto services = std::make_shared<PlatformServices>();
    services->credentials = choose_credential_store(platform::linux_impl::session_has_secret_service()
            ? std::make_shared<platform::linux_impl::SecretServiceStore>()
            : nullptr);
    services->opener = std::make_shared<platform::linux_impl::XdgOpener>();
    services->audio = std::make_shared<platform::PulseAudioInput>();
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
            new std::function<void()>(std::move(closure)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    });
    // The first-run check of this computer asks the same facilities the program uses.
    builder.manage(std::make_shared<ReadinessChecker>(std::vector<FacilityCheck> {
        { "microphone", microphone_probe(services->audio) },
        { "hotkey", platform::x11_hotkey_readiness },
        { "paste", platform::x11_paste_readiness },
        { "tray", [] { return platform::bus_tray_readiness(platform::xembed_tray_available); } },
        { "secrets", platform::bus_secrets_readiness },
    }));
    builder.manage(std::move(services));
}

}
