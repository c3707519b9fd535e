#include "core/bare_modifier/bare_modifier_handler.hpp"

namespace tessaryn {

using platform::KeyEvent;
using platform::WatchedKey;

namespace {

    // The key codes of the log line, as the keys are numbered where this hotkey comes from.
    constexpr uint16_t RIGHT_OPTION_CODE = 61;
    constexpr uint16_t LEFT_OPTION_CODE = 58;
    constexpr uint16_t FN_CODE = 63;
    constexpr uint16_t CAPS_LOCK_CODE = 57;

    // Whether the event leaves the key down: Caps Lock counts as down while its lock is on.
    bool is_down(BareModifierKey key, KeyEvent const& event)
    {
        if (key == BareModifierKey::CapsLock)
            return event.caps_lock_on;
        return event.pressed;
    }

    // An edge is accepted at most once per debounce, measured from the last accepted one.
    bool accept_edge(BareModifierHandlerContext& context)
    {
        auto& state = context.state;
        auto now = context.clock();
        if (state.last_trigger && (now < *state.last_trigger || now - *state.last_trigger < BARE_MODIFIER_DEBOUNCE))
            return false;
        state.last_trigger = now;
        return true;
    }

    // With the lock held: whether this event of the key is an accepted toggle.
    bool toggles(BareModifierHandlerContext& context, KeyEvent const& event)
    {
        auto& state = context.state;
        if (event.level3_shift) {
            if (event.pressed) {
                state.lone_tap = !state.was_down || state.lone_tap;
                state.was_down = true;
                return false;
            }
            bool tap = std::exchange(state.lone_tap, false) && state.was_down;
            state.was_down = false;
            return tap && accept_edge(context);
        }
        bool down = is_down(context.key, event);
        bool was = std::exchange(state.was_down, down);
        return down && !was && accept_edge(context);
    }

}

MonotonicClock system_monotonic_clock()
{
    return [] { return std::chrono::steady_clock::now().time_since_epoch(); };
}

BareModifierHandlerContext::BareModifierHandlerContext(
    BareModifierKey key_, MonotonicClock clock_, std::function<void()> trigger_)
    : key(key_)
    , watched(watched_key(key_))
    , clock(std::move(clock_))
    , trigger(std::move(trigger_))
{
}

WatchedKey watched_key(BareModifierKey key)
{
    switch (key) {
    case BareModifierKey::RightOption:
        return WatchedKey::RightAlt;
    case BareModifierKey::LeftOption:
        return WatchedKey::LeftAlt;
    case BareModifierKey::Fn:
        return WatchedKey::Fn;
    case BareModifierKey::CapsLock:
        return WatchedKey::CapsLock;
    }
    return WatchedKey::RightAlt;
}

uint16_t bare_modifier_key_code(BareModifierKey key)
{
    switch (key) {
    case BareModifierKey::RightOption:
        return RIGHT_OPTION_CODE;
    case BareModifierKey::LeftOption:
        return LEFT_OPTION_CODE;
    case BareModifierKey::Fn:
        return FN_CODE;
    case BareModifierKey::CapsLock:
        return CAPS_LOCK_CODE;
    }
    return 0;
}

char const* bare_modifier_log_text(BareModifierKey key)
{
    switch (key) {
    case BareModifierKey::RightOption:
        return "RightOption";
    case BareModifierKey::LeftOption:
        return "LeftOption";
    case BareModifierKey::Fn:
        return "Fn";
    case BareModifierKey::CapsLock:
        return "CapsLock";
    }
    return "";
}

void on_bare_modifier_key(BareModifierHandlerContext& context, KeyEvent const& event)
{
    if (event.key != context.watched) {
        // Another key going down while ours is held makes ours part of a chord (AltGr+Q
        // types "@"); other keys never touch the edge state.
        if (event.pressed) {
            std::lock_guard lock(context.mutex);
            context.state.lone_tap = false;
        }
        return;
    }
    {
        std::lock_guard lock(context.mutex);
        if (!toggles(context, event))
            return;
    }
    if (context.trigger)
        context.trigger();
}

}
