#pragma once

#include "platform/key_reach.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tessaryn::platform {

// The physical keys a single-key hotkey can be, whatever the layout prints on them.
enum class WatchedKey : uint8_t {
    RightAlt,
    LeftAlt,
    CapsLock,
    Fn,
};

// A watched key going down or up, or another key going down while a watched key is held
// (what tells a lone tap of a key from its use with another one).
struct KeyEvent {
    // None: a key that is not watched; such keys are reported only as presses.
    std::optional<WatchedKey> key;
    bool pressed { false };
    // Whether Caps Lock's lock is on after this event.
    bool caps_lock_on { false };
    // Whether `key` is the active layout's level-3 shift (AltGr: ISO_Level3_Shift) or its
    // group shift (Mode_switch), that is, a key that types characters together with others.
    bool level3_shift { false };
};

// Called on the main thread for every event.
using KeyEventHandler = std::function<void(KeyEvent const& event)>;

using MonitorId = uint64_t;

// A global monitor of the watched keys: it sees the keys while another program is in
// front, never while one of this program's windows has the focus. Linux: XInput2 raw key
// events on the root window, with the layout's facts read from its keymap.
class KeyMonitor {
public:
    virtual ~KeyMonitor() = default;
    // None when no monitor can be had (no display, no input extension). The monitor
    // keeps a reference to the handler until it is removed.
    [[nodiscard]] virtual std::optional<MonitorId> add_monitor(std::shared_ptr<KeyEventHandler> handler) = 0;
    // Removing an unknown or removed monitor changes nothing.
    virtual void remove_monitor(MonitorId monitor) = 0;
    // Which windows' keys the monitor hears.
    [[nodiscard]] virtual KeyReach reach() const = 0;
};

}
