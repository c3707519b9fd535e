// KWin comes up and can be driven: fake input reaches a GTK field on Wayland, a KWin
// script lists the window, kglobalaccel answers, and xdg-desktop-portal-kde grants a
// remote desktop keyboard (with no dialog on 5.27).
#include "desktop_drivers.hpp"
#include "real_desktop_env.hpp"

#include <gtest/gtest.h>

namespace tessaryn::e2e::desktop {
namespace {

    class KwinDesktop : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!in_kwin() || env("PASTE_TARGET_TEXT").empty())
                GTEST_SKIP() << "needs scripts/test-env -c dbus,kwin,paste-target (scripts/test.d/60-real-desktops.sh)";
            if (std::string(KWIN_FAKE_INPUT).empty())
                GTEST_SKIP()
                    << "kwin-fake-input was not built (plasma-wayland-protocols was missing at configure time)";
        }
    };

    TEST_F(KwinDesktop, FakeInputTypesIntoAGtkFieldThatTheScriptListsAsActive)
    {
        auto active = kwin_wait_focus("paste-target", std::chrono::seconds(10));
        ASSERT_TRUE(active);
        EXPECT_EQ((*active)["caption"], "Paste target");
        EXPECT_GT((*active)["width"].get<int>(), 0);

        ASSERT_TRUE(kwin_fake_input({ "type", "Hello KWin!" }));
        EXPECT_TRUE(paste_target_ends_with("Hello KWin!")) << read_file(env("PASTE_TARGET_TEXT"));
    }

    TEST_F(KwinDesktop, KGlobalAccelListsKWinsOwnShortcutsWithActiveAndDefaultKeys)
    {
        auto components = kglobalaccel_components();
        ASSERT_TRUE(components);
        auto kwin = std::find_if(components->begin(), components->end(),
            [](auto const& component) { return component["component"] == "kwin"; });
        ASSERT_NE(kwin, components->end());
        auto actions = (*kwin)["actions"];
        auto overview = std::find_if(
            actions.begin(), actions.end(), [](auto const& action) { return action["action"] == "Overview"; });
        ASSERT_NE(overview, actions.end());
        EXPECT_EQ((*overview)["keys"], (*overview)["default_keys"]);
        EXPECT_FALSE((*overview)["keys"].empty());
    }

    TEST_F(KwinDesktop, ThePortalGrantsARemoteDesktopKeyboard)
    {
        Background client(helper("portal_keyboard_client.py"), { "0x61" });
        EXPECT_TRUE(client.wait_for_line("SENT", std::chrono::seconds(30)));
        EXPECT_TRUE(paste_target_ends_with("a")) << read_file(env("PASTE_TARGET_TEXT"));
    }

    class KwinDesktopAtLogin : public KwinDesktop { };

    TEST_F(KwinDesktopAtLogin, ThePortalIsActivatableAndNotYetRunning)
    {
        EXPECT_FALSE(bus_name_has_owner("org.freedesktop.portal.Desktop"));
        EXPECT_TRUE(bus_name_activatable("org.freedesktop.portal.Desktop"));
        Background client(helper("portal_keyboard_client.py"), { "0x62" });
        EXPECT_TRUE(client.wait_for_line("SENT", std::chrono::seconds(30)));
        EXPECT_TRUE(paste_target_ends_with("b"));
    }

}
}
