#pragma once

namespace tessaryn::platform::linux_impl {

// Whether the session bus has a Secret Service provider, running or activatable. Only
// the bus itself is asked (NameHasOwner, ListActivatableNames): calling the service would
// start one. No session bus at all counts as no provider.
[[nodiscard]] bool session_has_secret_service();

}
