#pragma once

#include "core/settings/config.hpp"
#include "platform/key_monitor.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace tessaryn {

// The monotonic clock the debounce reads; tests give their own.
using MonotonicClock = std::function<std::chrono::nanoseconds()>;
[[nodiscard]] MonotonicClock system_monotonic_clock();

inline constexpr std::chrono::milliseconds BARE_MODIFIER_DEBOUNCE { 250 };

struct BareModifierHandlerState {
    std::optional<std::chrono::nanoseconds> last_trigger;
    bool was_down { false };
    // The key, a level-3 shift of the layout, is held and no other key went down since
    // its press: its release is a lone tap.
    bool lone_tap { false };
};

// What one installed monitor's handler owns: a fresh state per install, so a reinstall
// starts with an empty debounce.
struct BareModifierHandlerContext {
    BareModifierHandlerContext(BareModifierKey key, MonotonicClock clock, std::function<void()> trigger);

    BareModifierKey const key;
    platform::WatchedKey const watched;
    MonotonicClock const clock;
    // Called outside the lock on an accepted edge: the recording toggle.
    std::function<void()> const trigger;

    std::mutex mutex;
    BareModifierHandlerState state;
};

// The key the monitor reports for a saved key: Right Alt for right_option, and so on.
[[nodiscard]] platform::WatchedKey watched_key(BareModifierKey key);
// The key's code in the log line of an install: 61, 58, 63, 57.
[[nodiscard]] uint16_t bare_modifier_key_code(BareModifierKey key);
// "RightOption", "LeftOption", "Fn", "CapsLock".
[[nodiscard]] char const* bare_modifier_log_text(BareModifierKey key);

// Acts on the key's down edge (for Caps Lock: its lock going on), at most once per 250 ms.
// Where the layout makes the key a level-3 shift (AltGr) or Mode_switch, it types with other
// keys: there only a lone tap counts, on its release, when no other key went down while it
// was held.
void on_bare_modifier_key(BareModifierHandlerContext& context, platform::KeyEvent const& event);

}
