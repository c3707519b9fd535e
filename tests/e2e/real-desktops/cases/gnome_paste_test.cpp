// The dictation's paste on GNOME Shell (Wayland) with the real desktop portal: the text
// reaches a GTK field whole (accents, a dash, another script), with the focus back there
// when the keystroke goes out; no window of the program takes the focus meanwhile.
#include "desktop_drivers.hpp"
#include "dictating_program.hpp"
#include "real_desktop_env.hpp"

#include <gtest/gtest.h>

namespace tessaryn::e2e::desktop {
namespace {

    constexpr char const* SESSION_READY = "Paste keystroke through the desktop portal's remote desktop session";

    // A click into the paste target's field, as a person goes back to it.
    bool click_paste_target()
    {
        auto shell = gnome_windows();
        for (auto const& window : shell ? (*shell)["windows"] : nlohmann::json::array()) {
            if (window.value("wm_class", "") == "paste-target")
                return gnome_input(click_near_right_edge(window));
        }
        return false;
    }

    class GnomePaste : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!in_gnome() || env("PASTE_TARGET_TEXT").empty() || env("PULSE_SERVER").empty())
                GTEST_SKIP() << "needs scripts/test-env -c dbus,gnome,pulse,paste-target "
                                "(scripts/test.d/60-real-desktops.sh)";
        }
    };

    // Before, the HUD took the focus, the clipboard write from the background was refused
    // and Ctrl+V reached the HUD or nothing, while the program said "Paste complete".
    TEST_F(GnomePaste, TheTextReachesTheGtkFieldWholeAndNoWindowOfTheProgramTakesTheFocus)
    {
        // A desktop has a keyboard: a remote desktop session of mutter's own is the test's.
        // (Without one the seat has none, and no client gets the focus that sets a selection.)
        Background keyboard(std::string(REAL_DESKTOP_CASES) + "/../drivers/gnome_input.py", { "sleep", "600000" });
        DictatingProgram program(TRANSCRIPT, test_file("home-gnome"));
        ASSERT_TRUE(program.start());
        // The desktop asks at start, above the program's main window.
        ASSERT_TRUE(gnome_answer_portal_dialog(DialogAnswer::Accept, std::chrono::seconds(60)));
        ASSERT_TRUE(program.wait_for_log(SESSION_READY)) << program.log();

        ASSERT_TRUE(click_paste_target());
        ASSERT_TRUE(gnome_wait_focus("paste-target", std::chrono::seconds(10))) << gnome_windows()->dump();
        auto before = gnome_focus_history();
        ASSERT_TRUE(before);
        ASSERT_TRUE(program.dictate()) << program.log();
        EXPECT_TRUE(program.logged("✅ Paste complete")) << program.log();
        auto history = gnome_focus_history();
        EXPECT_TRUE(paste_target_ends_with(TRANSCRIPT)) << "field: '" << read_file(env("PASTE_TARGET_TEXT")) << "'\n"
                                                        << program.log() << (history ? history->dump() : "");

        ASSERT_TRUE(history && history->size() >= before->size());
        for (size_t i = before->size(); i < history->size(); ++i)
            EXPECT_NE((*history)[i].value("pid", 0), program.pid()) << (*history)[i].dump();
        EXPECT_EQ(history->back().value("wm_class", ""), "paste-target");
    }

}
}
