#pragma once

#include "base/error/error.hpp"
#include "core/state/app_state.hpp"
#include "shell/app_handle.hpp"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tessaryn {

// The registered AppState, or null when none is registered.
[[nodiscard]] std::shared_ptr<AppState> lookup_app_state(shell::AppHandle& app);

// How everything but page commands reads the state: it is registered before the event loop
// starts, so a missing AppState is a program error and ends the process (never a null).
//
//     auto state = require_app_state(app);
[[nodiscard]] std::shared_ptr<AppState> require_app_state(shell::AppHandle& app);

// How page commands read the state: an error naming the command when none is managed.
[[nodiscard]] Result<std::shared_ptr<AppState>> extract_app_state(shell::AppHandle& app, std::string_view command);

// The lock is held only while the id is copied.
[[nodiscard]] std::string read_current_mode(Guarded<std::string>& current_mode);
void write_current_mode(Guarded<std::string>& current_mode, std::string_view mode_id);

// The lines one place that changes the mode writes, under its own target: the change (with
// the mode id) and the two side steps that only warn (with the reason).
struct ModeChangeLog {
    std::string_view target;
    fmt::format_string<std::string_view> changed;
    fmt::format_string<std::string_view> persist_failed;
    fmt::format_string<std::string_view> broadcast_failed;
};

// Makes the mode current, saves it as the default mode and broadcasts "mode-changed"; a
// failed save or broadcast is logged and the change stands.
void change_mode(shell::AppHandle& app, AppState& state, std::string_view mode_id,
    std::function<Result<void>(std::string_view mode_id)> const& persist, ModeChangeLog const& log_lines);

// Puts the monitor into the state, removing the previous one.
void store_bare_modifier_monitor(AppState& state, std::unique_ptr<BareModifierMonitor> monitor);
// Removes and drops the monitor the state holds, if any.
void remove_bare_modifier_monitor(AppState& state);

}
