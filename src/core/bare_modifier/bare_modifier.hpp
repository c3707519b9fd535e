#pragma once

#include "core/bare_modifier/bare_modifier_monitor.hpp"
#include "core/settings/config.hpp"
#include "core/state/app_state.hpp"
#include "shell/app_handle.hpp"

#include <memory>

namespace tessaryn {

// None when the system gives no monitor (no display, no permission).
[[nodiscard]] std::unique_ptr<BareModifierMonitor> install_bare_modifier_monitor(shell::AppHandle& app, BareModifierKey key);
// Puts the monitor into the state, removing the previous one.
void store_bare_modifier_monitor(AppState& state, std::unique_ptr<BareModifierMonitor> monitor);
void remove_bare_modifier_monitor(AppState& state);

}
