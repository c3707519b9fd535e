#pragma once

#include "base/error/error.hpp"
#include "core/bare_modifier/bare_modifier_monitor.hpp"
#include "core/settings/config.hpp"
#include "shell/app_handle.hpp"

#include <memory>

namespace tessaryn {

// The program's bare-modifier monitor: on the registered key monitor, an accepted press
// toggles the recording.
[[nodiscard]] Result<std::unique_ptr<BareModifierMonitor>> install_toggle_bare_modifier(
    shell::AppHandle& app, BareModifierKey key);

}
