// GNOME Shell comes up and can be driven: keys through mutter's remote desktop reach a GTK
// field on Wayland, the extension names the focused window, a screenshot is taken, and the
// real portal's remote desktop dialog is accepted through mutter's input.
#include "desktop_drivers.hpp"
#include "real_desktop_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaryn::e2e::desktop {
namespace {

    class GnomeDesktop : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!in_gnome() || env("PASTE_TARGET_TEXT").empty())
                GTEST_SKIP()
                    << "needs scripts/test-env -c dbus,gnome,paste-target (scripts/test.d/60-real-desktops.sh)";
        }
    };

    TEST_F(GnomeDesktop, MutterInputTypesIntoAGtkFieldThatTheShellNamesAsFocused)
    {
        auto focused = gnome_wait_focus("paste-target", std::chrono::seconds(10));
        ASSERT_TRUE(focused);
        EXPECT_EQ((*focused)["client"], "wayland");

        ASSERT_TRUE(gnome_input({ "type", "Hello GNOME", "exclam", "tap" }));
        EXPECT_TRUE(paste_target_ends_with("Hello GNOME!")) << read_file(env("PASTE_TARGET_TEXT"));

        auto shot = test_file("gnome.png");
        ASSERT_TRUE(gnome_screenshot(shot));
        EXPECT_EQ(read_file(shot).substr(1, 3), "PNG");
    }

    TEST_F(GnomeDesktop, ThePortalsRemoteDesktopDialogIsAcceptedThroughMutter)
    {
        Background client(helper("portal_keyboard_client.py"), { "0x61", "0x62" });
        ASSERT_TRUE(gnome_answer_portal_dialog(DialogAnswer::Accept, std::chrono::seconds(30)));
        EXPECT_TRUE(client.wait_for_line("SENT", std::chrono::seconds(20)));
        // The dialog gone, the shell gives the focus back to the field.
        EXPECT_TRUE(paste_target_ends_with("ab")) << read_file(env("PASTE_TARGET_TEXT"));
        auto history = gnome_focus_history();
        ASSERT_TRUE(history && !history->empty());
        EXPECT_EQ(history->back()["wm_class"], "paste-target");
        EXPECT_TRUE(std::any_of(history->begin(), history->end(),
            [](auto const& entry) { return entry.value("wm_class", "") == "xdg-desktop-portal-gnome"; }));
    }

    class GnomeDesktopAtLogin : public GnomeDesktop { };

    TEST_F(GnomeDesktopAtLogin, ThePortalIsActivatableAndNotYetRunning)
    {
        EXPECT_FALSE(bus_name_has_owner("org.freedesktop.portal.Desktop"));
        EXPECT_TRUE(bus_name_activatable("org.freedesktop.portal.Desktop"));
        Background client(helper("portal_keyboard_client.py"), { "0x63" });
        ASSERT_TRUE(gnome_answer_portal_dialog(DialogAnswer::Accept, std::chrono::seconds(30)));
        EXPECT_TRUE(client.wait_for_line("SENT", std::chrono::seconds(20)));
        EXPECT_TRUE(paste_target_ends_with("c"));
    }

}
}
