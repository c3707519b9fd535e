#pragma once

// What the X server offers the program: the key monitor for the hotkey, XTest for the
// paste keystroke and an XEmbed system tray. Each opens a connection of its own.

#include "platform/readiness.hpp"

namespace tessaryn::platform {

[[nodiscard]] FacilityReport x11_hotkey_readiness();
[[nodiscard]] FacilityReport x11_paste_readiness();
// Whether a panel owns the system tray selection of the default screen.
[[nodiscard]] bool xembed_tray_available();

}
