#include "shell/plugins/accelerator.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;
using namespace tessaryn::shell;
using tessaryn::shell::parse_accelerator;

TEST(Accelerator, ReadsModifiersAndOneKey)
{
    struct Case {
        char const* text;
        uint32_t modifiers;
        char const* code;
    };
    Case const cases[] = {
        { "CommandOrControl+Shift+K", SHORTCUT_CONTROL | SHORTCUT_SHIFT, "KeyK" },
        { "cmdorctrl+k", SHORTCUT_CONTROL, "KeyK" },
        { "Command+Option+Space", SHORTCUT_SUPER | SHORTCUT_ALT, "Space" },
        { "Super+Alt+Ctrl+Shift+F12", SHORTCUT_SUPER | SHORTCUT_ALT | SHORTCUT_CONTROL | SHORTCUT_SHIFT, "F12" },
        { "Meta+1", SHORTCUT_SUPER, "Digit1" },
        { "Alt+F24", SHORTCUT_ALT, "F24" },
        { "Control+,", SHORTCUT_CONTROL, "Comma" },
        { "Shift+Up", SHORTCUT_SHIFT, "ArrowUp" },
        { "Ctrl+Return", SHORTCUT_CONTROL, "Enter" },
        { "Control+KeyJ", SHORTCUT_CONTROL, "KeyJ" },
        { "Alt+Numpad5", SHORTCUT_ALT, "Numpad5" },
        { "Escape", 0, "Escape" },
    };
    for (auto const& c : cases) {
        auto shortcut = parse_accelerator(c.text);
        ASSERT_TRUE(shortcut) << c.text << ": " << shortcut.error().message();
        EXPECT_EQ(*shortcut, (Shortcut { c.modifiers, c.code })) << c.text;
    }
}

TEST(Accelerator, RefusesWhatIsNotOneKeyWithModifiers)
{
    struct Case {
        char const* text;
        char const* error;
    };
    Case const cases[] = {
        { "", "invalid shortcut ``: expected modifiers and one key joined by +" },
        { "Ctrl+Shift", "invalid shortcut `Ctrl+Shift`: unknown key `Shift`" },
        { "Ctrl+K+J", "invalid shortcut `Ctrl+K+J`: unknown modifier `K`" },
        { "Hyper+K", "invalid shortcut `Hyper+K`: unknown modifier `Hyper`" },
        { "Ctrl+", "invalid shortcut `Ctrl+`: empty part" },
        { "Ctrl++", "invalid shortcut `Ctrl++`: empty part" },
        { "Ctrl+F25", "invalid shortcut `Ctrl+F25`: unknown key `F25`" },
        { "Ctrl+F0", "invalid shortcut `Ctrl+F0`: unknown key `F0`" },
        { "Ctrl+F01", "invalid shortcut `Ctrl+F01`: unknown key `F01`" },
        { "Ctrl+F99999999999", "invalid shortcut `Ctrl+F99999999999`: unknown key `F99999999999`" },
        { "Ctrl+Ä", "invalid shortcut `Ctrl+Ä`: unknown key `Ä`" },
    };
    for (auto const& c : cases) {
        auto shortcut = parse_accelerator(c.text);
        ASSERT_FALSE(shortcut) << c.text;
        EXPECT_EQ(shortcut.error().message(), c.error);
    }
    EXPECT_FALSE(parse_accelerator(std::string(200, 'A')));
}
