#pragma once

#include "base/error/error.hpp"
#include "core/bare_modifier/bare_modifier_monitor.hpp"
#include "core/settings/config.hpp"
#include "shell/app_handle.hpp"

#include <functional>
#include <memory>
#include <string>

namespace tessaryn {

// What "set_hotkey" reaches outside the hotkey modules. The program's come from
// default_hotkey_change_services(); tests give their own.
struct HotkeyChangeServices {
    // The saved hotkey (load_settings; the default when nothing is saved).
    std::function<HotkeyConfig()> load_saved_hotkey;
    // Saves the hotkey; the error's outermost message is what the page sees inside
    // "Failed to persist hotkey: {}".
    std::function<Result<void>(HotkeyConfig const&)> save_hotkey;
    // Tells the tray tooltip and the pages whether the hotkey is heard now.
    std::function<void()> publish_status;
    std::function<Result<std::unique_ptr<BareModifierMonitor>>(BareModifierKey)> install_bare_modifier;
};

[[nodiscard]] HotkeyChangeServices default_hotkey_change_services(shell::AppHandle& app);

// Tears down the saved trigger, saves the new hotkey, installs it; then, whatever came of
// it, publishes whether a hotkey is heard (the tray tooltip follows). The error is the
// page's rejection text.
[[nodiscard]] Result<void> set_hotkey(
    shell::AppHandle& app, HotkeyConfig const& new_hotkey, HotkeyChangeServices const& services);

}
