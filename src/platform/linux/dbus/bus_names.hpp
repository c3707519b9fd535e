#pragma once

// Questions to the session bus itself about a well-known name. Only the bus daemon is
// asked, never the name's service, so no service gets started by asking.

#include <optional>

namespace tessaryn::platform::linux_impl {

// Whether the name has an owner now; none when there is no session bus or it does not answer.
[[nodiscard]] std::optional<bool> session_name_has_owner(char const* name, int timeout_ms);

// Whether the bus could start a service for the name on demand.
[[nodiscard]] bool session_name_is_activatable(char const* name, int timeout_ms);

}
