#pragma once

// The X11 key monitor's bookkeeping, apart from the X server: which physical keys it
// watches, what the active layout makes of them, and the events raw key presses and
// releases become.

#include "platform/key_monitor.hpp"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace tessaryn::platform {

// A watched key as the active layout has it.
struct LayoutKey {
    WatchedKey key;
    // It types with other keys: AltGr (ISO_Level3_Shift) or Mode_switch.
    bool level3_shift { false };
    // It is the Caps Lock lock (a Caps Lock key made AltGr or Ctrl locks nothing).
    bool locks_caps { false };
};

// The watched keys by keycode.
using KeyLayout = std::map<unsigned, LayoutKey>;

// The layout from the XKB key names (physical positions: "RALT", "LALT", "CAPS") and each
// key's first keysym in the active group. Fn has no position of its own: it is whatever
// key gives the XF86Fn keysym.
//
//     key_layout({ { 108, "RALT" } }, [](unsigned) { return XK_ISO_Level3_Shift; })
//         // { 108: RightAlt, level3_shift }
[[nodiscard]] KeyLayout key_layout(
    std::map<unsigned, std::string> const& key_names, std::function<unsigned long(unsigned)> const& first_keysym);

// The watched keys the layout makes level-3 shifts.
[[nodiscard]] std::set<WatchedKey> level3_keys(KeyLayout const& layout);
// "Right Alt", "Left Alt", "Caps Lock", "Fn".
[[nodiscard]] char const* watched_key_name(WatchedKey key);

// The evdev keycodes of the watched positions, for a server that names no keys.
[[nodiscard]] std::map<unsigned, std::string> evdev_key_names();

// Turns raw presses and releases (repeats already left out) into key events: every change
// of a watched key, and presses of other keys while a watched key is held.
class KeyTracker {
public:
    void set_layout(KeyLayout layout) { m_layout = std::move(layout); }
    // The lock as the server reports it (at start, and when it changes by other means).
    void set_caps_lock(bool on) { m_caps_lock = on; }

    [[nodiscard]] std::optional<KeyEvent> key(unsigned keycode, bool pressed);

private:
    KeyLayout m_layout;
    std::set<unsigned> m_held;
    bool m_caps_lock { false };
};

}
