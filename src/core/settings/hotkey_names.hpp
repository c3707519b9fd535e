#pragma once

// The names a person reads for the stored hotkey: the words the Linux desktop prints on
// its keys and in its shortcut editors, combinations joined with "+" ("Ctrl+Shift+R").

#include "core/settings/config.hpp"

#include <string>
#include <string_view>

namespace tessaryn {

[[nodiscard]] std::string_view bare_key_name(BareModifierKey key);
[[nodiscard]] std::string_view modifier_name(ComboModifier modifier);
// A bare key by its name; a combination as its modifiers in stored order, then the key.
[[nodiscard]] std::string hotkey_label(HotkeyConfig const& hotkey);

}
