#pragma once

// The JSON form of a HotkeyConfig, as the settings file and the pages both use it:
// {"kind": "bare_modifier", "key": "right_option"} or
// {"kind": "combo", "modifiers": ["cmd", "shift"], "key": "SPACE"}.

#include "base/error/error.hpp"
#include "core/settings/config.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace tessaryn {

inline constexpr std::string_view BARE_MODIFIER_KEY_NAMES[] = { "right_option", "left_option", "fn", "caps_lock" };
inline constexpr std::string_view COMBO_MODIFIER_NAMES[] = { "cmd", "option", "ctrl", "shift" };

[[nodiscard]] std::string_view name_of(BareModifierKey key);
[[nodiscard]] std::string_view name_of(ComboModifier modifier);

// Reads a page argument such as "newHotkey" with the settings file's rules (object or
// array form, "kind" anywhere, names or indices for the enumerations). The error text
// is the mismatch description, e.g. "unknown variant `Combo`, expected `bare_modifier` or `combo`".
//
//     auto hotkey = hotkey_from_json(args.at("newHotkey"));
[[nodiscard]] Result<HotkeyConfig> hotkey_from_json(nlohmann::json const& value);

// "kind" first, then the variant's fields; enumerations always by name.
[[nodiscard]] nlohmann::ordered_json hotkey_to_json(HotkeyConfig const& hotkey);

}
