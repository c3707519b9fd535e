#pragma once

#include "base/error/error.hpp"

#include <chrono>
#include <string>

namespace tessaryn::platform::wayland {

// The compositor's list of windows (zwlr_foreign_toplevel_manager_v1), read on a
// short-lived connection of its own for each call.

// The app_id of the activated window; an error when none is activated.
[[nodiscard]] Result<std::string> activated_app_id();

// Activates the newest window with that app_id on the seat and waits until the
// compositor reports it activated.
[[nodiscard]] Result<void> activate_app_id(std::string const& app_id, std::chrono::milliseconds timeout);

}
