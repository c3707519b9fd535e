#pragma once

#include "base/error/error.hpp"
#include "shell/global_shortcuts.hpp"

#include <string_view>

namespace tessaryn::shell {

// Reads an accelerator as the pages write it: modifiers and one key joined by "+",
// names case-insensitive.
//
//     parse_accelerator("CommandOrControl+Shift+K") // {SHORTCUT_CONTROL | SHORTCUT_SHIFT, "KeyK"}
//
// Modifiers: Shift; Control/Ctrl; Alt/Option; Super/Command/Cmd/Meta (the Super key);
// CommandOrControl/CmdOrCtrl (Control on Linux). Keys: a letter, a digit, F1–F24, the
// named keys (Space, Enter, Tab, Escape, Backspace, Delete, Insert, Home, End, PageUp,
// PageDown, the arrows as Up or ArrowUp…), punctuation characters, or any W3C key code
// ("KeyK", "Digit1", "Numpad0", "Comma").
[[nodiscard]] Result<shell::Shortcut> parse_accelerator(std::string_view text);

}
