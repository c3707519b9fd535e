#pragma once

#include "base/error/error.hpp"
#include "core/bare_modifier/bare_modifier_monitor.hpp"
#include "core/settings/config.hpp"
#include "shell/app_handle.hpp"

#include <functional>
#include <memory>

namespace tessaryn {

using BareModifierInstaller = std::function<Result<std::unique_ptr<BareModifierMonitor>>(BareModifierKey)>;

// Installs a hotkey: a bare-modifier monitor into AppState, or a combination through the
// shortcut plugin. Logs nothing: at start-up a failure is a warning, on a change the page's
// rejection, each worded by its caller. A combination's error is the plugin's.
[[nodiscard]] Result<void> install_hotkey(
    shell::AppHandle& app, HotkeyConfig const& hotkey, BareModifierInstaller const& install_bare_modifier);

// The setup hook's hotkey step: installs the saved hotkey. Failures are logged; start-up
// goes on.
//
//     install_saved_hotkey(app, load_settings(*services->credentials).hotkey);
void install_saved_hotkey(shell::AppHandle& app, HotkeyConfig const& hotkey);

}
