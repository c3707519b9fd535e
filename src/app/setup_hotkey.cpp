#include "app/startup.hpp"
#include "core/bare_modifier/bare_modifier.hpp"
#include "core/hotkey/combo_hotkey.hpp"
#include "core/log/log.hpp"

#include <cstdlib>

namespace tessaryn::app {

namespace {

constexpr char const* TARGET = "tessaryn_lib";

std::string_view variant_name(BareModifierKey key)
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
    return "RightOption";
}

std::string_view variant_name(ComboModifier modifier)
{
    switch (modifier) {
    case ComboModifier::Cmd:
        return "Cmd";
    case ComboModifier::Option:
        return "Option";
    case ComboModifier::Ctrl:
        return "Ctrl";
    case ComboModifier::Shift:
        return "Shift";
    }
    return "Cmd";
}

std::string modifier_list(std::vector<ComboModifier> const& modifiers)
{
    std::string list = "[";
    for (size_t i = 0; i < modifiers.size(); ++i)
        list += (i ? ", " : "") + std::string(variant_name(modifiers[i]));
    return list + "]";
}

void install_bare(shell::AppHandle& app, BareModifierKey key)
{
    auto monitor = install_bare_modifier_monitor(app, key);
    if (!monitor) {
        log::warn(TARGET, "🎹 Bare modifier install returned None; check Accessibility permission");
        return;
    }
    auto state = app.try_state<AppState>();
    if (!state) {
        log::error(TARGET, "state not managed: tessaryn_lib::state::AppState");
        std::abort();
    }
    store_bare_modifier_monitor(*state, std::move(monitor));
    log::info(TARGET, "🎹 Bare modifier hotkey active: {}", variant_name(key));
}

}

void install_saved_hotkey(shell::AppHandle& app, Config const& config)
{
    if (auto const* bare = std::get_if<HotkeyConfig::BareModifier>(&config.hotkey.value)) {
        install_bare(app, bare->key);
        return;
    }
    auto const& combo = std::get<HotkeyConfig::Combo>(config.hotkey.value);
    if (auto registered = register_combo_hotkey(app, combo.modifiers, combo.key); !registered)
        log::error(TARGET, "🎹 Failed to register combo hotkey ({} + {}): {}", modifier_list(combo.modifiers), combo.key,
            registered.error().message());
}

}
