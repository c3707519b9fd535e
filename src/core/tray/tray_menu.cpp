#include "base/json/bounded_json.hpp"
#include "base/log/log.hpp"
#include "base/unicode/unicode_text.hpp"
#include "core/events/emit.hpp"
#include "core/state/state.hpp"
#include "core/tray/main_window.hpp"
#include "core/tray/tray.hpp"

#include <tuple>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::TRAY;
    constexpr std::string_view MODE_PREFIX = "mode:";
    constexpr char const* TRAY_ID = "main";

    // The payload is the id as a JSON string; a sender's bare or extra-quoted id, with white
    // space around it, names its mode too.
    std::string mode_id_of(std::string_view payload)
    {
        if (auto parsed = bounded::parse_json(payload); parsed && parsed->is_string())
            return parsed->get<std::string>();
        auto text = unicode::trim(payload);
        auto first = text.find_first_not_of('"');
        if (first == std::string::npos)
            return {};
        return text.substr(first, text.find_last_not_of('"') + 1 - first);
    }

    void choose_mode(shell::AppHandle& app, TrayServices const& services, std::string_view mode_id)
    {
        change_mode(app, *require_app_state(app), mode_id, services.persist_mode,
            { TARGET, "Mode set from tray: {}", "Failed to persist mode from tray: {}",
                "Failed to broadcast mode-changed from tray: {}" });
    }

}

Result<void> build_tray(shell::AppHandle& app, TrayServices const& services)
{
    shell::MenuItem show_window { "show_window", "Open Tessaryn", true };
    shell::MenuItem settings { "settings", "Settings", true };
    shell::MenuItem quit { "quit", "Quit Tessaryn", true };

    auto config = services.load_settings();
    std::string const marked = config.default_mode.empty() ? "clean-text" : config.default_mode;

    std::vector<std::shared_ptr<shell::CheckMenuItem>> mode_items;
    for (auto const& mode : services.modes) {
        TRY_ASSIGN(item,
            app.create_check_item(
                std::string(MODE_PREFIX) + std::string(mode.id), std::string(mode.label), true, mode.id == marked));
        mode_items.push_back(item);
    }
    shell::MenuSubmenu mode_menu { "Mode", true, {} };
    for (auto const& item : mode_items)
        mode_menu.entries.emplace_back(item);

    std::vector<shell::MenuEntry> menu { std::move(mode_menu), shell::MenuSeparator {}, show_window, settings,
        shell::MenuSeparator {}, quit };

    app.listen("mode-changed",
        [mode_items](std::string const& payload, std::string const&) { on_mode_changed(mode_items, payload); });

    shell::TrayConfig tray;
    tray.id = TRAY_ID;
    tray.icon_png.assign(services.icon_png.begin(), services.icon_png.end());
    tray.icon_as_template = false;
    tray.tooltip = tray_tooltip_for(services.load_settings().hotkey);
    tray.menu = std::move(menu);
    tray.on_menu_event
        = [services](shell::AppHandle& app, std::string const& id) { handle_tray_menu_event(app, services, id); };
    shell::AppHandle* handle = &app;
    tray.on_icon_event
        = [handle](shell::TrayIcon&, shell::TrayIconEvent const& event) { handle_tray_icon_event(*handle, event); };
    TRY_ASSIGN(icon, app.create_tray(std::move(tray)));
    // Without a tray on the desktop the shell has said so; nothing was registered.
    if (icon->is_shown())
        log::info(TARGET, "✅ Tray icon registered (id: {})", fmt::format("TrayIconId(\"{}\")", icon->id()));
    return {};
}

void handle_tray_menu_event(shell::AppHandle& app, TrayServices const& services, std::string_view item_id)
{
    if (item_id == "show_window") {
        show_and_focus_main(app);
    } else if (item_id == "settings") {
        log::info(TARGET, "Settings requested from tray");
        show_and_focus_main(app);
        // The window is up; a page that misses the request shows its current view.
        std::ignore = app.emit("open-settings", nullptr);
    } else if (item_id == "quit") {
        log::info(TARGET, "Quit requested from tray");
        app.exit(0);
    } else if (item_id.starts_with(MODE_PREFIX)) {
        choose_mode(app, services, item_id.substr(MODE_PREFIX.size()));
    }
}

void handle_tray_icon_event(shell::AppHandle& app, shell::TrayIconEvent const& event)
{
    if (event.kind == shell::TrayIconEvent::Kind::Click && event.button == shell::MouseButton::Left
        && event.button_state == shell::MouseButtonState::Up)
        show_and_focus_main(app);
}

void on_mode_changed(std::vector<std::shared_ptr<shell::CheckMenuItem>> const& items, std::string_view payload)
{
    std::string const wanted = std::string(MODE_PREFIX) + mode_id_of(payload);
    // A mark the desktop refuses is corrected by the next change.
    for (auto const& item : items)
        std::ignore = item->set_checked(item->id() == wanted);
}

}
