#include "platform/linux/wayland/portal_global_shortcuts.hpp"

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

}
}
