// Real X11 programs under Xvfb: xterm and xfce4-terminal record what is typed into them,
// the keymap switches to German and back for XTest, and xfce4-panel started after the
// tray icons hosts both the StatusNotifierItem and the XEmbed one.
#include "desktop_drivers.hpp"
#include "real_desktop_env.hpp"

#include <gtest/gtest.h>

namespace tessaryn::e2e::desktop {
namespace {

    class X11Desktop : public testing::TestWithParam<std::string> {
    protected:
        void SetUp() override
        {
            if (!in_x11() || env("DBUS_SESSION_BUS_ADDRESS").empty())
                GTEST_SKIP() << "needs scripts/test-env -c dbus,x11 (scripts/test.d/60-real-desktops.sh)";
        }
    };

    using X11Terminals = X11Desktop;

    TEST_P(X11Terminals, RecordWhatIsTypedByteForByte)
    {
        RecordingTerminal terminal(GetParam(), test_file(GetParam() + ".bytes"));
        ASSERT_TRUE(terminal.wait_until_ready());
        // A plain Ctrl+V is no paste in a terminal: it is the byte 0x16.
        ASSERT_TRUE(xtest_keys(
            { "h", "tap", "i", "tap", "Control_L", "down", "v", "tap", "Control_L", "up", "Return", "tap" }));
        EXPECT_EQ(terminal.wait_for("\r"), "hi\x16\r");
    }

    INSTANTIATE_TEST_SUITE_P(Real, X11Terminals, testing::Values("xterm", "xfce4-terminal"),
        [](auto const& info) { return info.param == "xterm" ? std::string("xterm") : std::string("xfce4_terminal"); });

    class X11Keyboard : public X11Desktop { };

    TEST_F(X11Keyboard, GermanLayoutMakesTheRightAltKeyAltGr)
    {
        RecordingTerminal terminal("xterm", test_file("layout.bytes"));
        ASSERT_TRUE(terminal.wait_until_ready());
        ASSERT_EQ(run_program("setxkbmap", { "de" }).status, 0);
        // Key 108 is Right Alt; on de it is ISO_Level3_Shift and AltGr+Q types "@".
        EXPECT_TRUE(xtest_keys({ "#108", "down", "q", "tap", "#108", "up", "z", "tap" }));
        ASSERT_EQ(run_program("setxkbmap", { "us" }).status, 0);
        EXPECT_TRUE(xtest_keys({ "z", "tap" }));
        EXPECT_EQ(terminal.wait_for("@zz"), "@zz");
    }

    class X11Tray : public X11Desktop { };

    TEST_F(X11Tray, XfcePanelStartedLaterHostsTheStatusNotifierAndTheXEmbedIcon)
    {
        Background sni(helper("tray_icon_client.py"), { "sni" });
        Background xembed(helper("tray_icon_client.py"), { "xembed" });
        ASSERT_TRUE(sni.wait_for_line("READY", std::chrono::seconds(10)));
        ASSERT_TRUE(xembed.wait_for_line("READY", std::chrono::seconds(10)));

        TrayHost panel("xfce4-panel");
        ASSERT_TRUE(panel.ready());
        EXPECT_TRUE(wait_until(std::chrono::seconds(10),
            [] { return contains(status_notifier_items(), "/org/ayatana/NotificationItem/tray_probe"); }));
        EXPECT_TRUE(
            wait_until(std::chrono::seconds(10), [] { return xembed_icon_docked_in("tray-probe", "xfce4-panel"); }));
    }

}
}
