#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tessaryn::platform {

// Modifier flag bits as the flags-changed events carry them (the Mac's modifierFlags).
enum ModifierFlag : uint64_t {
    MODIFIER_CAPS_LOCK = 1ull << 16,
    MODIFIER_SHIFT = 1ull << 17,
    MODIFIER_CONTROL = 1ull << 18,
    MODIFIER_OPTION = 1ull << 19,
    MODIFIER_COMMAND = 1ull << 20,
    MODIFIER_FUNCTION = 1ull << 23,
    // Device bits: which of the two keys of a pair is down.
    MODIFIER_LEFT_SHIFT_DEVICE = 0x02,
    MODIFIER_RIGHT_SHIFT_DEVICE = 0x04,
    MODIFIER_LEFT_OPTION_DEVICE = 0x20,
    MODIFIER_RIGHT_OPTION_DEVICE = 0x40,
};

// Virtual key codes of the keys whose flag changes are delivered (the Mac's keyCode).
enum KeyCode : uint16_t {
    KEY_CODE_LEFT_SHIFT = 56,
    KEY_CODE_CAPS_LOCK = 57,
    KEY_CODE_LEFT_OPTION = 58,
    KEY_CODE_LEFT_CONTROL = 59,
    KEY_CODE_RIGHT_SHIFT = 60,
    KEY_CODE_RIGHT_OPTION = 61,
    KEY_CODE_RIGHT_CONTROL = 62,
    KEY_CODE_FUNCTION = 63,
    KEY_CODE_LEFT_COMMAND = 55,
    KEY_CODE_RIGHT_COMMAND = 54,
};

// A modifier key went down or up: which key, and every modifier flag after the change.
struct FlagsChangedEvent {
    uint16_t key_code { 0 };
    uint64_t modifier_flags { 0 };
};

// Called on the main thread for every flags-changed event sent to another application.
// A null event stands for an event the system could not describe.
using FlagsChangedHandler = std::function<void(FlagsChangedEvent const* event)>;

using MonitorId = uint64_t;

// A global monitor of flags-changed events, like a global event monitor of the Mac: it
// sees only events while another application is in front. Linux: XInput2 raw key events
// on the root window, tracked into flags, skipped while one of our windows has focus.
class KeyMonitor {
public:
    virtual ~KeyMonitor() = default;
    // None when no monitor can be had (no display, no input extension). The monitor
    // keeps a reference to the handler until it is removed.
    [[nodiscard]] virtual std::optional<MonitorId> add_global_flags_changed_monitor(
        std::shared_ptr<FlagsChangedHandler> handler)
        = 0;
    // Removing an unknown or removed monitor changes nothing.
    virtual void remove_monitor(MonitorId monitor) = 0;
};

}
