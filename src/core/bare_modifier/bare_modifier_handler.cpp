#include "core/bare_modifier/bare_modifier_handler.hpp"

namespace tessaryn {

using namespace platform;

MonotonicClock system_monotonic_clock()
{
    return [] { return std::chrono::steady_clock::now().time_since_epoch(); };
}

BareModifierHandlerContext::BareModifierHandlerContext(
    BareModifierKey key_, MonotonicClock clock_, std::function<void()> trigger_)
    : key(key_)
    , key_code(bare_modifier_key_code(key_))
    , clock(std::move(clock_))
    , trigger(std::move(trigger_))
{
}

uint16_t bare_modifier_key_code(BareModifierKey key)
{
    switch (key) {
    case BareModifierKey::RightOption:
        return KEY_CODE_RIGHT_OPTION;
    case BareModifierKey::LeftOption:
        return KEY_CODE_LEFT_OPTION;
    case BareModifierKey::Fn:
        return KEY_CODE_FUNCTION;
    case BareModifierKey::CapsLock:
        return KEY_CODE_CAPS_LOCK;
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

bool is_bare_modifier_down(BareModifierKey key, uint64_t flags)
{
    auto has = [flags](uint64_t bits) { return (flags & bits) == bits; };
    switch (key) {
    case BareModifierKey::RightOption:
        return has(MODIFIER_OPTION | MODIFIER_RIGHT_OPTION_DEVICE);
    case BareModifierKey::LeftOption:
        return has(MODIFIER_OPTION | MODIFIER_LEFT_OPTION_DEVICE);
    case BareModifierKey::Fn:
        return has(MODIFIER_FUNCTION);
    case BareModifierKey::CapsLock:
        return has(MODIFIER_CAPS_LOCK);
    }
    return false;
}

void on_modifier_flags_changed(BareModifierHandlerContext& context, FlagsChangedEvent const* event)
{
    if (!event || event->key_code != context.key_code)
        return;
    bool down = is_bare_modifier_down(context.key, event->modifier_flags);
    {
        std::lock_guard lock(context.mutex);
        auto& state = context.state;
        bool was = std::exchange(state.was_down, down);
        if (!down || was)
            return;
        auto now = context.clock();
        if (state.last_trigger) {
            // An ignored edge leaves last_trigger where it was.
            if (now < *state.last_trigger || now - *state.last_trigger < BARE_MODIFIER_DEBOUNCE)
                return;
        }
        state.last_trigger = now;
    }
    if (context.trigger)
        context.trigger();
}

}
