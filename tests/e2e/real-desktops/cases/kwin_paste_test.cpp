// The dictation's paste on KWin right after login: the program starts before anything has
// started the desktop portal, and its first dictation still pastes (through the portal's
// remote desktop, which the program's own call starts).
#include "desktop_drivers.hpp"
#include "dictating_program.hpp"
#include "real_desktop_env.hpp"

#include <gtest/gtest.h>

namespace tessaryn::e2e::desktop {
namespace {

    constexpr char const* PORTAL = "org.freedesktop.portal.Desktop";

    bool click_paste_target()
    {
        auto listed = kwin_windows();
        for (auto const& window : listed ? (*listed)["windows"] : nlohmann::json::array()) {
            if (window.value("resource_class", "") == "paste-target")
                return kwin_fake_input(click_near_right_edge(window));
        }
        return false;
    }

    class KwinPasteAtLogin : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!in_kwin() || env("PASTE_TARGET_TEXT").empty() || env("PULSE_SERVER").empty())
                GTEST_SKIP() << "needs scripts/test-env -c dbus,kwin,pulse,paste-target "
                                "(scripts/test.d/60-real-desktops.sh)";
            if (std::string(KWIN_FAKE_INPUT).empty())
                GTEST_SKIP()
                    << "kwin-fake-input was not built (plasma-wayland-protocols was missing at configure time)";
        }
    };

    // Before, every portal call was made with "don't start the service": the session failed
    // with NameHasNoOwner and no dictation of the session was pasted.
    TEST_F(KwinPasteAtLogin, AProgramStartedBeforeThePortalPastesAtTheFirstDictation)
    {
        ASSERT_FALSE(bus_name_has_owner(PORTAL));
        ASSERT_TRUE(bus_name_activatable(PORTAL));
        DictatingProgram program(TRANSCRIPT, test_file("home-kwin"));
        ASSERT_TRUE(program.start());

        ASSERT_TRUE(click_paste_target());
        ASSERT_TRUE(kwin_wait_focus("paste-target", std::chrono::seconds(10)));
        ASSERT_TRUE(program.dictate()) << program.log();
        EXPECT_TRUE(program.logged("✅ Paste complete")) << program.log();
        EXPECT_TRUE(paste_target_ends_with(TRANSCRIPT)) << read_file(env("PASTE_TARGET_TEXT"));
        EXPECT_TRUE(bus_name_has_owner(PORTAL));
    }

}
}
