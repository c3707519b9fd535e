#pragma once

// The paste row of the first-run check in a Wayland session, from the layers chosen at
// start (an X11 session asks the X server instead: x11_readiness.hpp).

#include "platform/linux/wayland/session_layers.hpp"
#include "platform/readiness.hpp"

namespace tessaryn::platform::wayland {

[[nodiscard]] FacilityReport wayland_paste_readiness(SessionLayers const& layers);

}
