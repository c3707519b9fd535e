#include "platform/linux/wayland/kde_shortcut_keys.hpp"
#include "platform/linux/wayland/portal_global_shortcuts.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace tessaryn::platform::wayland {
namespace {

    using namespace shell;

    TEST(PortalTrigger, ShortcutsAreWrittenInTheXdgShortcutsFormat)
    {
        struct Case {
            Shortcut shortcut;
            char const* trigger;
        };
        Case const cases[] = {
            { { SHORTCUT_CONTROL | SHORTCUT_SHIFT, "KeyR" }, "CTRL+SHIFT+r" },
            // Modifiers in the format's order whatever the bits' order; Command is the logo key.
            { { SHORTCUT_SUPER | SHORTCUT_ALT | SHORTCUT_CONTROL | SHORTCUT_SHIFT, "Digit5" },
                "CTRL+ALT+SHIFT+LOGO+5" },
            { { SHORTCUT_SUPER, "Space" }, "LOGO+space" },
            { { SHORTCUT_ALT, "Enter" }, "ALT+Return" },
            { { 0, "Backquote" }, "grave" },
            { { SHORTCUT_CONTROL, "Escape" }, "CTRL+Escape" },
        };
        for (auto const& c : cases)
            EXPECT_EQ(xdg_trigger(c.shortcut), std::optional<std::string>(c.trigger)) << c.shortcut.code;
        EXPECT_EQ(xdg_trigger({ SHORTCUT_CONTROL, "NoSuchKey" }), std::nullopt);
    }

    // A variant the test owns, from GVariant text.
    struct Variant {
        explicit Variant(char const* type, char const* text)
            : value(g_variant_ref_sink(g_variant_parse(G_VARIANT_TYPE(type), text, nullptr, nullptr, nullptr)))
        {
        }
        ~Variant() { g_variant_unref(value); }
        GVariant* value;
    };

    TEST(PortalAnswers, TheShortcutsAnAnswerListsWithTheirTriggers)
    {
        Variant results("a{sv}",
            "{'shortcuts': <[('CTRL+SHIFT+r', {'description': <'Start or stop a dictation'>, 'trigger_description': "
            "<'Ctrl+Shift+R'>}), ('LOGO+d', {'trigger_description': <''>}), ('ALT+x', @a{sv} {})]>}");
        auto answered = answered_shortcuts(results.value);
        ASSERT_EQ(answered.size(), 3u);
        EXPECT_EQ(answered["CTRL+SHIFT+r"], std::optional<std::string>("Ctrl+Shift+R"));
        EXPECT_EQ(answered["LOGO+d"], std::optional<std::string>(""));
        EXPECT_EQ(answered["ALT+x"], std::nullopt);
        // KDE Plasma 5.27's answer for shortcuts its session was not created with.
        EXPECT_TRUE(answered_shortcuts(Variant("a{sv}", "{'shortcuts': <@a(sa{sv}) []>}").value).empty());
        EXPECT_TRUE(answered_shortcuts(Variant("a{sv}", "@a{sv} {}").value).empty());
    }

    TEST(KdeShortcutKeys, OnlyAShortcutWithAnActiveKeyHasOne)
    {
        // (name, friendly name, component, its friendly name, context, its friendly name, keys, default keys)
        Variant infos("(a(ssssssaiai))",
            "([('CTRL+SHIFT+r', 'Start or stop a dictation', 'Tessaryn', 'Tessaryn', 'default', 'Default Context', "
            "[100663378], [100663378]), ('LOGO+d', 'Start or stop a dictation', 'Tessaryn', 'Tessaryn', 'default', "
            "'Default Context', [0], [268435524]), ('ALT+x', '', 'Tessaryn', 'Tessaryn', 'default', 'Default "
            "Context', @ai [], [0])],)");
        EXPECT_EQ(shortcuts_without_key(infos.value, { "CTRL+SHIFT+r", "LOGO+d", "ALT+x", "ALT+y" }),
            (std::set<std::string> { "LOGO+d", "ALT+x", "ALT+y" }))
            << "a held default, no key, and a shortcut the component does not list have no key";
        EXPECT_EQ(shortcuts_without_key(nullptr, { "CTRL+SHIFT+r" }), std::set<std::string> { "CTRL+SHIFT+r" });
    }

}
}
