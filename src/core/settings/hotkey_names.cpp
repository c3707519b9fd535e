#include "core/settings/hotkey_names.hpp"

namespace tessaryn {

std::string_view bare_key_name(BareModifierKey key)
{
    switch (key) {
    case BareModifierKey::RightOption:
        return "Right Alt";
    case BareModifierKey::LeftOption:
        return "Left Alt";
    case BareModifierKey::Fn:
        return "Fn";
    case BareModifierKey::CapsLock:
        return "Caps Lock";
    }
    return "Right Alt";
}

std::string_view modifier_name(ComboModifier modifier)
{
    switch (modifier) {
    case ComboModifier::Cmd:
        return "Super";
    case ComboModifier::Option:
        return "Alt";
    case ComboModifier::Ctrl:
        return "Ctrl";
    case ComboModifier::Shift:
        return "Shift";
    }
    return "";
}

std::string hotkey_label(HotkeyConfig const& hotkey)
{
    if (auto const* bare = std::get_if<HotkeyConfig::BareModifier>(&hotkey.value))
        return std::string(bare_key_name(bare->key));
    auto const& combo = std::get<HotkeyConfig::Combo>(hotkey.value);
    std::string label;
    for (auto modifier : combo.modifiers) {
        label += modifier_name(modifier);
        label += '+';
    }
    return label + combo.key;
}

}
