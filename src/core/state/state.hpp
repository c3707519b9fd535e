#pragma once

#include "base/error/error.hpp"
#include "core/state/app_state.hpp"
#include "shell/app_handle.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace tessaryn {

// The registered AppState, or null when none is registered.
[[nodiscard]] std::shared_ptr<AppState> lookup_app_state(shell::AppHandle& app);

// For callers that cannot go on without the state (setup, tray, hotkey handlers): a
// missing AppState is a program error and ends the process.
//
//     auto state = require_app_state(app);
[[nodiscard]] std::shared_ptr<AppState> require_app_state(shell::AppHandle& app);

// How page commands receive the state: an error naming the command when none is managed.
[[nodiscard]] Result<std::shared_ptr<AppState>> extract_app_state(shell::AppHandle& app, std::string_view command);

// The lock is held only while the id is copied.
[[nodiscard]] std::string read_current_mode(Guarded<std::string>& current_mode);
void write_current_mode(Guarded<std::string>& current_mode, std::string_view mode_id);

// Puts the monitor into the state, removing the previous one.
void store_bare_modifier_monitor(AppState& state, std::unique_ptr<BareModifierMonitor> monitor);
// Removes and drops the monitor the state holds, if any.
void remove_bare_modifier_monitor(AppState& state);

}
