#include "core/hotkey/combo_hotkey.hpp"

#include "support/captured_log.hpp"
#include "support/inline_app.hpp"

#include <gtest/gtest.h>

namespace tessaryn {
namespace {

    using enum ComboModifier;
    using shell::Shortcut;

    struct ParseCase {
        std::vector<ComboModifier> modifiers;
        std::string key;
        std::optional<Shortcut> expected;
    };

    TEST(ParseHotkey, KeyTableAndModifierSet)
    {
        uint32_t const super_shift = shell::SHORTCUT_SUPER | shell::SHORTCUT_SHIFT;
        std::vector<ParseCase> const cases {
            { { Cmd, Shift }, " r ", Shortcut { super_shift, "KeyR" } },
            { { Shift, Cmd }, "R", Shortcut { super_shift, "KeyR" } },
            { { Cmd, Cmd, Shift }, "r", Shortcut { super_shift, "KeyR" } },
            { { Ctrl, Option }, "Space", Shortcut { shell::SHORTCUT_CONTROL | shell::SHORTCUT_ALT, "Space" } },
            { {}, "A", Shortcut { 0, "KeyA" } },
            { {}, "7", Shortcut { 0, "Digit7" } },
            { {}, "return", Shortcut { 0, "Enter" } },
            { {}, "RETURN", Shortcut { 0, "Enter" } },
            { {}, "Enter", Shortcut { 0, "Enter" } },
            { {}, "esc", Shortcut { 0, "Escape" } },
            { {}, "escape", Shortcut { 0, "Escape" } },
            { {}, "\ttab\n", Shortcut { 0, "Tab" } },
            { {}, "`", Shortcut { 0, "Backquote" } },
            { {}, "backquote", Shortcut { 0, "Backquote" } },
            // Unicode white space around the key is trimmed too (no-break and ideographic spaces).
            { {}, "\u00a0k\u3000", Shortcut { 0, "KeyK" } },
            { {}, "F5", std::nullopt },
            { {}, "-", std::nullopt },
            { {}, "", std::nullopt },
            { {}, "   ", std::nullopt },
            { {}, "RIGHT", std::nullopt },
            { {}, "ab", std::nullopt },
            // Upper-casing the sharp s gives "SS", which is no key.
            { {}, "ß", std::nullopt },
        };
        for (auto const& c : cases)
            EXPECT_EQ(parse_hotkey(c.modifiers, c.key), c.expected) << "key '" << c.key << "'";
    }

    TEST(ModifierListText, StoredOrderInBrackets)
    {
        EXPECT_EQ(modifier_list_text({ Cmd, Shift }), "[Cmd, Shift]");
        EXPECT_EQ(modifier_list_text({ Shift, Cmd }), "[Shift, Cmd]");
        EXPECT_EQ(modifier_list_text({ Option, Ctrl }), "[Option, Ctrl]");
        EXPECT_EQ(modifier_list_text({}), "[]");
    }

    TEST(ComboHotkey, RegisterLogsTheKeyAsStoredAndUnregisterUndoesIt)
    {
        test_support::CapturedLog log;
        headless::HeadlessApp app { test_support::INLINE_APP };
        ASSERT_TRUE(register_combo_hotkey(app, { Cmd, Shift }, " r "));
        Shortcut const expected { shell::SHORTCUT_SUPER | shell::SHORTCUT_SHIFT, "KeyR" };
        EXPECT_EQ(app.shortcuts().registered(), std::vector { expected });
        EXPECT_TRUE(log.contains("tessaryn_lib::hotkey", "🎹 Registered combo hotkey: [Cmd, Shift] +  r "));

        ASSERT_TRUE(unregister_combo_hotkey(app, { Shift, Cmd }, "R"));
        EXPECT_TRUE(app.shortcuts().registered().empty());
        EXPECT_TRUE(log.contains("tessaryn_lib::hotkey", "🎹 Unregistered combo hotkey: [Shift, Cmd] + R"));
    }

    TEST(ComboHotkey, FailuresKeepTheirTexts)
    {
        test_support::CapturedLog log;
        headless::HeadlessApp app { test_support::INLINE_APP };

        auto invalid = register_combo_hotkey(app, { Cmd }, " F5 ");
        ASSERT_FALSE(invalid);
        EXPECT_EQ(invalid.error().message(), "Invalid hotkey key:  F5 ");

        app.shortcuts().fail_next_registration("the key is grabbed by another client");
        auto refused = register_combo_hotkey(app, { Cmd }, "K");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "the key is grabbed by another client");
        EXPECT_TRUE(app.shortcuts().registered().empty());

        // Nothing to unregister for a key that names no key: success, and no line.
        EXPECT_TRUE(unregister_combo_hotkey(app, { Cmd }, "F5"));
        // A combination that was never registered: the plugin's error comes back.
        EXPECT_FALSE(unregister_combo_hotkey(app, { Cmd }, "K"));
        EXPECT_TRUE(log.messages("tessaryn_lib::hotkey").empty());
    }

}
}
