#pragma once

#include "platform/automation.hpp"

#include <optional>
#include <string_view>

namespace tessaryn {

// How a window takes a paste from the keyboard: terminals read Ctrl+V as a key of its
// own (the byte 0x16), so they paste with Ctrl+Shift+V; xterm and its kin paste the
// primary selection with Shift+Insert and have no clipboard key at all.
enum class TerminalKind {
    None,
    Terminal,
    XtermLike,
};

// The kind of the program by its X11 class or instance, or its Wayland app_id, in any
// letter case; a reverse-domain app_id ("org.gnome.Terminal") counts by its full name.
//
//     terminal_kind("XTerm") == TerminalKind::XtermLike
//     terminal_kind("org.kde.konsole") == TerminalKind::Terminal
[[nodiscard]] TerminalKind terminal_kind(std::string_view program);

// The keystroke for the window; Ctrl+V for no window (the desktop names none) and for
// anything that is not a terminal.
[[nodiscard]] platform::PasteKeystroke paste_keystroke_for(std::optional<platform::DesktopWindow> const& window);

}
