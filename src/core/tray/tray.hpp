#pragma once

// The tray icon and its menu: open the main window, ask the pages for the settings,
// switch the mode, quit. Log target "tessaryn_lib::tray".

#include "base/error/error.hpp"
#include "core/ai_processor/modes.hpp"
#include "core/settings/config.hpp"
#include "shell/app_handle.hpp"
#include "shell/tray.hpp"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn {

// What the tray reads and writes besides the shell: the settings and the mode table.
struct TrayServices {
    std::function<Config()> load_settings;
    std::function<Result<void>(std::string_view mode_id)> persist_mode;
    std::span<ModeEntry const> modes;
    // The product icon as PNG bytes.
    std::span<uint8_t const> icon_png;
};

// The settings store (through the registered credential store) and the built-in modes.
[[nodiscard]] TrayServices tray_services(shell::AppHandle& app, std::span<uint8_t const> icon_png);

// Builds the menu, the "mode-changed" listener and the icon "main"; called once by setup.
[[nodiscard]] Result<void> build_tray(shell::AppHandle& app, TrayServices const& services);

// "Tessaryn · {} to dictate" for the saved hotkey: the icon's first tooltip. Once the hotkey is
// installed, the hotkey's status replaces it (core/hotkey/hotkey_status.hpp).
[[nodiscard]] std::string tray_tooltip_for(HotkeyConfig const& hotkey);

void handle_tray_menu_event(shell::AppHandle& app, TrayServices const& services, std::string_view item_id);
void handle_tray_icon_event(shell::AppHandle& app, shell::TrayIconEvent const& event);
// Moves the check marks to the item of the mode named by the payload text.
void on_mode_changed(std::vector<std::shared_ptr<shell::CheckMenuItem>> const& items, std::string_view payload);

}
