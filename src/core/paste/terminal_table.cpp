#include "core/paste/terminal_table.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace tessaryn {

namespace {

    // The names terminals go by: X11 instances and classes (lower-cased) and Wayland
    // app_ids. A "-256color" ending (st, urxvt builds) is dropped before the lookup.
    constexpr std::array<std::pair<std::string_view, TerminalKind>, 40> TERMINALS { {
        { "xterm", TerminalKind::XtermLike },
        { "uxterm", TerminalKind::XtermLike },
        { "urxvt", TerminalKind::XtermLike },
        { "rxvt", TerminalKind::XtermLike },
        { "rxvt-unicode", TerminalKind::XtermLike },
        { "urxvtc", TerminalKind::XtermLike },
        { "st", TerminalKind::XtermLike },
        { "gnome-terminal", TerminalKind::Terminal },
        { "gnome-terminal-server", TerminalKind::Terminal },
        { "org.gnome.terminal", TerminalKind::Terminal },
        { "org.gnome.console", TerminalKind::Terminal },
        { "kgx", TerminalKind::Terminal },
        { "konsole", TerminalKind::Terminal },
        { "org.kde.konsole", TerminalKind::Terminal },
        { "xfce4-terminal", TerminalKind::Terminal },
        { "mate-terminal", TerminalKind::Terminal },
        { "lxterminal", TerminalKind::Terminal },
        { "qterminal", TerminalKind::Terminal },
        { "terminator", TerminalKind::Terminal },
        { "tilix", TerminalKind::Terminal },
        { "com.gexperts.tilix", TerminalKind::Terminal },
        { "kitty", TerminalKind::Terminal },
        { "alacritty", TerminalKind::Terminal },
        { "org.alacritty.alacritty", TerminalKind::Terminal },
        { "wezterm", TerminalKind::Terminal },
        { "wezterm-gui", TerminalKind::Terminal },
        { "org.wezfurlong.wezterm", TerminalKind::Terminal },
        { "foot", TerminalKind::Terminal },
        { "footclient", TerminalKind::Terminal },
        { "guake", TerminalKind::Terminal },
        { "org.guake.guake", TerminalKind::Terminal },
        { "yakuake", TerminalKind::Terminal },
        { "org.kde.yakuake", TerminalKind::Terminal },
        { "terminology", TerminalKind::Terminal },
        { "sakura", TerminalKind::Terminal },
        { "tilda", TerminalKind::Terminal },
        { "roxterm", TerminalKind::Terminal },
        { "deepin-terminal", TerminalKind::Terminal },
        { "io.elementary.terminal", TerminalKind::Terminal },
        { "cool-retro-term", TerminalKind::Terminal },
    } };

    std::string lookup_name(std::string_view program)
    {
        std::string name(program);
        std::transform(
            name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        constexpr std::string_view colour_suffix = "-256color";
        if (name.ends_with(colour_suffix))
            name.resize(name.size() - colour_suffix.size());
        return name;
    }

}

TerminalKind terminal_kind(std::string_view program)
{
    auto name = lookup_name(program);
    for (auto const& [terminal, kind] : TERMINALS) {
        if (terminal == name)
            return kind;
    }
    return TerminalKind::None;
}

platform::PasteKeystroke paste_keystroke_for(std::optional<platform::DesktopWindow> const& window)
{
    if (!window)
        return platform::PasteKeystroke::CtrlV;
    // The instance names the program where a class is shared (xterm's class is "XTerm",
    // uxterm's "UXTerm"; some builds name both "xterm").
    auto kind = terminal_kind(window->instance);
    if (kind == TerminalKind::None)
        kind = terminal_kind(window->app);
    switch (kind) {
    case TerminalKind::XtermLike:
        return platform::PasteKeystroke::ShiftInsert;
    case TerminalKind::Terminal:
        return platform::PasteKeystroke::CtrlShiftV;
    case TerminalKind::None:
        break;
    }
    return platform::PasteKeystroke::CtrlV;
}

}
