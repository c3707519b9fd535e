#pragma once

// What the X server offers the program: XTest for the paste keystroke and an XEmbed
// system tray. Each opens a connection of its own. (The hotkey's row is what the running
// layers hear: core/hotkey/hotkey_status.hpp.)

#include "platform/readiness.hpp"

namespace tessaryn::platform {

[[nodiscard]] FacilityReport x11_paste_readiness();
// Whether a panel owns the system tray selection of the default screen.
[[nodiscard]] bool xembed_tray_available();

}
