#include "core/paste/terminal_table.hpp"

#include <gtest/gtest.h>

namespace tessaryn {
namespace {

    using platform::DesktopWindow;
    using platform::PasteKeystroke;

    TEST(TerminalTable, NamesTerminalsByClassInstanceOrAppIdInAnyCase)
    {
        struct Case {
            char const* program;
            TerminalKind kind;
        };
        Case const cases[] = {
            { "XTerm", TerminalKind::XtermLike },
            { "uxterm", TerminalKind::XtermLike },
            { "URxvt", TerminalKind::XtermLike },
            { "st-256color", TerminalKind::XtermLike },
            { "Gnome-terminal", TerminalKind::Terminal },
            { "org.gnome.Terminal", TerminalKind::Terminal },
            { "org.kde.konsole", TerminalKind::Terminal },
            { "Xfce4-terminal", TerminalKind::Terminal },
            { "mate-terminal", TerminalKind::Terminal },
            { "Lxterminal", TerminalKind::Terminal },
            { "qterminal", TerminalKind::Terminal },
            { "Terminator", TerminalKind::Terminal },
            { "com.gexperts.Tilix", TerminalKind::Terminal },
            { "kitty", TerminalKind::Terminal },
            { "Alacritty", TerminalKind::Terminal },
            { "org.wezfurlong.wezterm", TerminalKind::Terminal },
            { "foot", TerminalKind::Terminal },
            { "footclient", TerminalKind::Terminal },
            { "Guake", TerminalKind::Terminal },
            { "org.kde.yakuake", TerminalKind::Terminal },
            { "terminology", TerminalKind::Terminal },
            // Near misses are other programs.
            { "org.gnome.TextEditor", TerminalKind::None },
            { "terminal", TerminalKind::None },
            { "xterminal", TerminalKind::None },
            { "Mousepad", TerminalKind::None },
            { "", TerminalKind::None },
        };
        for (auto const& c : cases)
            EXPECT_EQ(terminal_kind(c.program), c.kind) << c.program;
    }

    TEST(TerminalTable, TheKeystrokeFollowsTheWindowsKind)
    {
        struct Case {
            std::optional<DesktopWindow> window;
            PasteKeystroke keystroke;
        };
        Case const cases[] = {
            { DesktopWindow { 1, "XTerm", "xterm" }, PasteKeystroke::ShiftInsert },
            // The instance tells uxterm from xterm where the class is shared.
            { DesktopWindow { 2, "XTerm", "uxterm" }, PasteKeystroke::ShiftInsert },
            { DesktopWindow { 3, "Xfce4-terminal", "xfce4-terminal" }, PasteKeystroke::CtrlShiftV },
            { DesktopWindow { 4, "foot", "" }, PasteKeystroke::CtrlShiftV },
            { DesktopWindow { 5, "Chromium", "chromium" }, PasteKeystroke::CtrlV },
            { DesktopWindow { 6, "org.gnome.TextEditor", "" }, PasteKeystroke::CtrlV },
            { std::nullopt, PasteKeystroke::CtrlV },
        };
        for (auto const& c : cases)
            EXPECT_EQ(paste_keystroke_for(c.window), c.keystroke) << (c.window ? c.window->app : "no window");
    }

}
}
