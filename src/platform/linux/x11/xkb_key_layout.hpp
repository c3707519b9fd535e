#pragma once

// The watched keys as the X server's keyboard description has them: their positions (XKB
// key names) and their first keysym in a group.

#include "platform/linux/x11/key_tracker.hpp"

#include <X11/Xlib.h>

#include <optional>

namespace tessaryn::platform {

// What the monitor needs of the keyboard's state.
struct XkbKeyboardState {
    int group { 0 };
    bool caps_lock { false };
};

[[nodiscard]] std::optional<XkbKeyboardState> read_keyboard_state(Display* display);

// The layout of the core keyboard in `group` (a group past the key's own wraps round, as
// the server does); none when the server gives no keyboard description.
[[nodiscard]] std::optional<KeyLayout> read_key_layout(Display* display, int group);

}
