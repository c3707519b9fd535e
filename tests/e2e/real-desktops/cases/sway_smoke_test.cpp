// sway with real clients: foot records what is typed into it, and waybar started after a
// StatusNotifierItem hosts it.
#include "desktop_drivers.hpp"
#include "real_desktop_env.hpp"

#include <gtest/gtest.h>

namespace tessaryn::e2e::desktop {
namespace {

    class SwayDesktop : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!in_sway() || env("DBUS_SESSION_BUS_ADDRESS").empty())
                GTEST_SKIP() << "needs scripts/test-env -c dbus,sway (scripts/test.d/60-real-desktops.sh)";
        }
    };

    using SwayTerminals = SwayDesktop;

    TEST_F(SwayTerminals, FootRecordsWhatIsTypedByteForByte)
    {
        RecordingTerminal terminal("foot", test_file("foot.bytes"));
        ASSERT_TRUE(terminal.wait_until_ready());
        // wtype's fresh virtual keyboard loses its first key while the keymap is installed: a
        // Shift goes first. A plain Ctrl+V is the byte 0x16 in a terminal.
        ASSERT_EQ(run_program(
                      "wtype", { "-k", "Shift_L", "-s", "200", "hi", "-M", "ctrl", "v", "-m", "ctrl", "-k", "Return" })
                      .status,
            0);
        EXPECT_EQ(terminal.wait_for("\r"), "hi\x16\r");
    }

    using SwayTray = SwayDesktop;

    TEST_F(SwayTray, WaybarStartedLaterHostsTheStatusNotifierIcon)
    {
        Background sni(helper("tray_icon_client.py"), { "sni" });
        ASSERT_TRUE(sni.wait_for_line("READY", std::chrono::seconds(10)));
        TrayHost bar("waybar");
        ASSERT_TRUE(bar.ready());
        EXPECT_TRUE(wait_until(std::chrono::seconds(10),
            [] { return contains(status_notifier_items(), "/org/ayatana/NotificationItem/tray_probe"); }));
    }

}
}
