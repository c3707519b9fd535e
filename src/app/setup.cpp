#include "app/embedded_assets.hpp"
#include "app/startup.hpp"
#include "base/log/log.hpp"
#include "core/dictation/failure_notice.hpp"
#include "core/dictation/hud.hpp"
#include "core/hotkey/hotkey_install.hpp"
#include "core/hotkey/hotkey_status.hpp"
#include "core/state/state.hpp"
#include "core/tray/main_window.hpp"
#include "core/tray/tray.hpp"

#include <tuple>

namespace tessaryn::app {

namespace {

    constexpr std::string_view TARGET = log::target::LIB;

    bool tray_is_shown(shell::AppHandle& app)
    {
        auto tray = app.tray_by_id("main");
        return tray && tray->is_shown();
    }

}

Result<void> setup(shell::AppHandle& app)
{
    TRY(build_tray(app, tray_services(app, tray_icon_png())));

    install_saved_hotkey(app, load_saved_settings(app).hotkey);
    // From here on the tooltip and the pages name the hotkey only while it is heard.
    watch_hotkey_status(app);
    prepare_session_windows(app);

    auto config = load_saved_settings(app);
    if (!config.default_mode.empty()) {
        write_current_mode(*require_app_state(app)->current_mode, config.default_mode);
        log::info(TARGET, "Restored saved mode: {}", config.default_mode);
    }

    if (app.get_window("hud"))
        style_hud_window(app);
    watch_dictation_failures(app, failure_notice_services(app));

    // The regular activation policy is what every X11 program has: a taskbar entry for
    // its windows. There is nothing to request.

    show_and_focus_main(app);
    log::info(TARGET, "Tessaryn started");
    return {};
}

void handle_window_event(shell::AppHandle& app, shell::Window& window, shell::WindowEvent& event)
{
    if (event.kind() != shell::WindowEvent::Kind::CloseRequested || window.label() != "main")
        return;
    event.prevent_close();
    // Hidden without a tray icon, the window could never come back: closing it quits.
    if (!tray_is_shown(app)) {
        log::info(TARGET, "Main window closed without a tray icon; quitting");
        exit_app(app, 0);
        return;
    }
    // A window the desktop will not hide stays open; there is nothing else to try.
    std::ignore = window.hide();
}

void handle_run_event(shell::AppHandle& app, shell::RunEvent const& event)
{
    if (event.kind == shell::RunEvent::Kind::Reopen && !event.has_visible_windows)
        show_and_focus_main(app);
}

}
