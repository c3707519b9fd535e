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
};

// What one installed monitor's handler owns: a fresh state per install, so a reinstall
// starts with an empty debounce.
struct BareModifierHandlerContext {
    BareModifierHandlerContext(BareModifierKey key, MonotonicClock clock, std::function<void()> trigger);

    BareModifierKey const key;
    uint16_t const key_code;
    MonotonicClock const clock;
    // Called outside the lock on an accepted down edge: the recording toggle.
    std::function<void()> const trigger;

    std::mutex mutex;
    BareModifierHandlerState state;
};

// The key's macOS virtual key code: 61, 58, 63, 57.
[[nodiscard]] uint16_t bare_modifier_key_code(BareModifierKey key);
// "RightOption", "LeftOption", "Fn", "CapsLock".
[[nodiscard]] char const* bare_modifier_log_text(BareModifierKey key);
// Whether the flags say the key is down.
[[nodiscard]] bool is_bare_modifier_down(BareModifierKey key, uint64_t modifier_flags);

// Acts on the key's down edge, at most once per 250 ms.
void on_modifier_flags_changed(BareModifierHandlerContext& context, platform::FlagsChangedEvent const* event);

}
