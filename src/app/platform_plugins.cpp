#include "app/context.hpp"
#include "app/program_credential_store.hpp"
#include "app/session_bus_watch.hpp"
#include "app/shell_plugins.hpp"
#include "app/startup.hpp"
#include "app/toggle_command.hpp"
#include "base/log/log.hpp"
#include "core/dictation/failure_notice.hpp"
#include "core/dictation/hud.hpp"
#include "core/hotkey/combo_hotkey.hpp"
#include "core/hotkey/hotkey_status.hpp"
#include "core/readiness/readiness.hpp"
#include "core/services/platform_services.hpp"
#include "core/settings/settings_store.hpp"
#include "platform/linux/dbus/bus_readiness.hpp"
#include "platform/linux/dbus/libnotify_notifier.hpp"
#include "platform/linux/dbus/xdg_opener.hpp"
#include "platform/linux/desktop_automation.hpp"
#include "platform/linux/gtk/gtk_pasteboard.hpp"
#include "platform/linux/gtk/own_window_focus.hpp"
#include "platform/linux/gtk/portal_parent_window.hpp"
#include "platform/linux/sound/pulse_audio_input.hpp"
#include "platform/linux/wayland/absent_key_monitor.hpp"
#include "platform/linux/wayland/foreign_toplevels.hpp"
#include "platform/linux/wayland/layer_shell_hud.hpp"
#include "platform/linux/wayland/portal_global_shortcuts.hpp"
#include "platform/linux/wayland/remote_desktop_keystroke.hpp"
#include "platform/linux/wayland/session_layers.hpp"
#include "platform/linux/wayland/virtual_keyboard.hpp"
#include "platform/linux/wayland/wayland_readiness.hpp"
#include "platform/linux/wayland/wl_copy_pasteboard.hpp"
#include "platform/linux/x11/x11_global_shortcuts.hpp"
#include "platform/linux/x11/x11_readiness.hpp"
#include "platform/linux/x11/x11_windows.hpp"
#include "platform/linux/x11/xinput_key_monitor.hpp"
#include "platform/linux/x11/xtest_keys.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/gtk_window.hpp"

#include <gdk/gdk.h>
#include <glib.h>

namespace tessaryn::app {

namespace {

    using namespace platform::wayland;

    constexpr std::string_view TARGET = log::target::LIB;

    SessionLayers const& session_layers()
    {
        static SessionLayers const layers = choose_layers(probe_session());
        return layers;
    }

    // The shortcut registry over XGrabKey; every press and release goes to handle_shortcut.
    std::shared_ptr<shell::GlobalShortcuts> make_x11_shortcuts(shell::AppHandle& app, platform::KeyReach reach)
    {
        return std::make_shared<platform::X11GlobalShortcuts>(
            [&app](std::function<void()> closure) { app.run_on_main_thread(std::move(closure)); },
            [&app](
                shell::Shortcut const& shortcut, shell::ShortcutState state) { handle_shortcut(app, shortcut, state); },
            reach);
    }

    // Wayland: the desktop portal, else the X11 grabs through XWayland, else none.
    std::shared_ptr<shell::GlobalShortcuts> make_shortcuts(shell::AppHandle& app)
    {
        if (session_layers().session == SessionKind::X11)
            return make_x11_shortcuts(app, platform::KeyReach::AllWindows);
        bool xwayland = session_layers().keys == KeyLayer::XWayland;
        return std::make_shared<PortalGlobalShortcuts>(
            [&app](
                shell::Shortcut const& shortcut, shell::ShortcutState state) { handle_shortcut(app, shortcut, state); },
            [&app, xwayland]() {
                return xwayland ? make_x11_shortcuts(app, platform::KeyReach::X11WindowsOnly) : nullptr;
            });
    }

    // The portal's session starts once the main window is shown (prepare_session_windows).
    std::shared_ptr<platform::DesktopKeys> key_layer(KeystrokeLayer layer, shell::Builder& builder)
    {
        switch (layer) {
        case KeystrokeLayer::XTest:
            return std::make_shared<platform::XTestKeys>();
        case KeystrokeLayer::VirtualKeyboard:
            return std::make_shared<VirtualKeyboardKeys>();
        case KeystrokeLayer::Portal: {
            // A freshly started portal starts its desktop's part too: its first answers
            // may take seconds.
            auto portal = std::make_shared<RemoteDesktopKeys>(config_path().parent_path() / "remote-desktop-token",
                std::chrono::seconds(10), std::chrono::seconds(2));
            builder.manage(portal);
            return portal;
        }
        }
        return nullptr;
    }

    // Started at start-up, so the desktop asks before the first dictation; its question
    // comes above the main window, which is shown then.
    void start_remote_desktop(shell::AppHandle& app, shell::GtkShellWindow* main)
    {
        auto portal = app.try_state<RemoteDesktopKeys>();
        if (!portal)
            return;
        if (!main) {
            portal->start("");
            return;
        }
        platform::when_portal_parent_known(
            main->gtk_window(), [portal](std::string parent) { portal->start(std::move(parent)); });
    }

    std::shared_ptr<platform::DesktopWindows> window_layer(FrontAppLayer layer)
    {
        if (layer == FrontAppLayer::X11)
            return std::make_shared<platform::X11Windows>();
        if (layer != FrontAppLayer::ForeignToplevel)
            return nullptr;
        auto windows = ForeignToplevelWindows::connect();
        if (!windows) {
            log::warn(TARGET, "🎯 The window list of the compositor is not available: {}", windows.error().message());
            return nullptr;
        }
        return *windows;
    }

    std::shared_ptr<platform::Pasteboard> pasteboard(ClipboardLayer layer)
    {
        if (layer == ClipboardLayer::DataControl)
            return std::make_shared<WlCopyPasteboard>();
        if (layer == ClipboardLayer::WlCopyWindow) {
            auto board = std::make_shared<WlCopyPasteboard>();
            board->focus_return = std::chrono::milliseconds(300);
            return board;
        }
        return std::make_shared<platform::GtkPasteboard>();
    }

    platform::FacilityProbe paste_readiness(SessionLayers const& layers)
    {
        if (layers.session == SessionKind::X11)
            return platform::x11_paste_readiness;
        return [layers] { return wayland_paste_readiness(layers); };
    }

    void invoke_on_main_loop(std::function<void()> closure)
    {
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(closure)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

}

void prepare_desktop_session()
{
    auto const& layers = session_layers();
    // GTK follows the session; a GDK_BACKEND the user set still wins.
    gdk_set_allowed_backends(layers.session == SessionKind::Wayland ? "wayland,x11" : "x11");
    log::info(TARGET, "{}", describe_layers(layers));
    if (layers.keys == KeyLayer::XWayland)
        log::warn(TARGET,
            "🎹 The hotkey is heard only while an X11 window is in front; bind `tessaryn --toggle` to a key in "
            "the desktop's keyboard settings");
}

void register_platform_plugins(shell::Builder& builder)
{
    // One notifier for the pages' plugin and the core's failure notices.
    auto notifier = std::make_shared<platform::LibnotifyNotifier>();
    builder.manage(std::make_shared<FailureNotifier>(FailureNotifier { notifier }));
    // Notifications, updater, process control, global shortcuts: in this order.
    for (auto& plugin : make_shell_plugins(notifier, make_shortcuts))
        builder.plugin(std::move(plugin));
}

void register_platform_services(shell::Builder& builder)
{
    auto const& layers = session_layers();
    auto services = std::make_shared<PlatformServices>();
    services->credentials = program_credential_store();
    services->opener = std::make_shared<platform::linux_impl::XdgOpener>();
    services->audio = std::make_shared<platform::PulseAudioInput>();
    services->automation = std::make_shared<platform::DesktopAutomation>(
        window_layer(layers.front_app), key_layer(layers.keystroke, builder), platform::own_window_has_focus);
    services->pasteboard = pasteboard(layers.clipboard);
    // Key events come from the monitor's own thread; the main loop runs their handler.
    if (layers.keys == KeyLayer::None)
        services->key_monitor = std::make_shared<AbsentKeyMonitor>();
    else
        services->key_monitor = std::make_shared<platform::XInputKeyMonitor>(invoke_on_main_loop,
            layers.keys == KeyLayer::XWayland ? platform::KeyReach::X11WindowsOnly : platform::KeyReach::AllWindows);
    // The first-run check of this computer asks the same facilities the program uses; the
    // hotkey's row is what the running layers hear.
    auto board = std::make_shared<HotkeyStatusBoard>();
    builder.manage(board);
    builder.manage(std::make_shared<ReadinessChecker>(std::vector<FacilityCheck> {
        { "microphone", microphone_probe(services->audio) },
        { "hotkey", hotkey_readiness_probe(board) },
        { "paste", paste_readiness(layers) },
        { "tray", [] { return platform::bus_tray_readiness(platform::xembed_tray_available); } },
        { "secrets", platform::bus_secrets_readiness },
    }));
    builder.manage(std::move(services));
}

void prepare_session_windows(shell::AppHandle& app)
{
    install_toggle_service(app);
    watch_session_bus(app);
    auto const layer = session_layers().hud;
    auto* gtk = shell::as_gtk_shell(app);
    auto hud = gtk ? gtk->gtk_window("hud") : nullptr;
    start_remote_desktop(app, gtk ? gtk->gtk_window("main").get() : nullptr);
    if (layer == HudLayer::Hidden && hud)
        hud->keep_hidden("this desktop gives every window it shows the keyboard focus, which the dictation needs");
    if (layer != HudLayer::LayerShell)
        return;
    if (!hud || !make_bottom_overlay(hud->gtk_window(), HUD_BOTTOM_GAP))
        log::warn(TARGET, "🪟 The HUD could not become a layer-shell overlay; it shows as an undecorated window");
}

}
