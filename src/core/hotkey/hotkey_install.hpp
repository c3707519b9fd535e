#pragma once

#include "core/settings/config.hpp"
#include "shell/app_handle.hpp"

namespace tessaryn {

// The setup hook's hotkey step: installs the saved hotkey (a bare-modifier monitor into
// AppState, or a combination through the plugin). Failures are logged; start-up goes on.
//
//     install_saved_hotkey(app, load_settings(*services->credentials).hotkey);
void install_saved_hotkey(shell::AppHandle& app, HotkeyConfig const& hotkey);

}
