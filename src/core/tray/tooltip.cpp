#include "core/tray/tray.hpp"

namespace tessaryn {

namespace {

    std::string_view bare_label(BareModifierKey key)
    {
        switch (key) {
        case BareModifierKey::RightOption:
            return "Right Option";
        case BareModifierKey::LeftOption:
            return "Left Option";
        case BareModifierKey::Fn:
            return "Fn";
        case BareModifierKey::CapsLock:
            return "Caps Lock";
        }
        return "Right Option";
    }

    std::string_view modifier_symbol(ComboModifier modifier)
    {
        switch (modifier) {
        case ComboModifier::Cmd:
            return "\u2318";
        case ComboModifier::Option:
            return "\u2325";
        case ComboModifier::Ctrl:
            return "\u2303";
        case ComboModifier::Shift:
            return "\u21E7";
        }
        return "";
    }

}

std::string hotkey_label(HotkeyConfig const& hotkey)
{
    if (auto const* bare = std::get_if<HotkeyConfig::BareModifier>(&hotkey.value))
        return std::string(bare_label(bare->key));
    auto const& combo = std::get<HotkeyConfig::Combo>(hotkey.value);
    std::string label;
    for (auto modifier : combo.modifiers) {
        label += modifier_symbol(modifier);
        label += '+';
    }
    return label + combo.key;
}

std::string tray_tooltip_for(HotkeyConfig const& hotkey)
{
    return "Tessaryn \u00B7 " + hotkey_label(hotkey) + " to dictate";
}

}
