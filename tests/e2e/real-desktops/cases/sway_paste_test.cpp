// The dictation's paste on sway into foot: the terminal gets the text once, through
// Ctrl+Shift+V; of two foot windows, the one in front when the recording started gets it
// (sway names windows by foreign-toplevel handles).
#include "desktop_drivers.hpp"
#include "dictating_program.hpp"
#include "real_desktop_env.hpp"

#include <gtest/gtest.h>

namespace tessaryn::e2e::desktop {
namespace {

    bool focus_titled(std::string const& title)
    {
        return run_program("swaymsg", { "-q", "[title=\"^" + title + "$\"] focus" }).status == 0;
    }

    class SwayPaste : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!in_sway() || env("PULSE_SERVER").empty())
                GTEST_SKIP() << "needs scripts/test-env -c dbus,sway,pulse (scripts/test.d/60-real-desktops.sh)";
            auto const* test = testing::UnitTest::GetInstance()->current_test_info();
            m_program = std::make_unique<DictatingProgram>(TRANSCRIPT, test_file(std::string("home-") + test->name()));
            ASSERT_TRUE(m_program->start());
        }

        std::unique_ptr<DictatingProgram> m_program;
    };

    // Before, foot got Ctrl+V: the byte 0x16, no text.
    TEST_F(SwayPaste, FootGetsTheTextOnceWithCtrlShiftV)
    {
        RecordingTerminal foot("foot", test_file("foot-once.bytes"), "Dictated");
        ASSERT_TRUE(foot.wait_until_ready());
        ASSERT_TRUE(focus_titled("Dictated"));
        ASSERT_TRUE(m_program->dictate()) << m_program->log();
        EXPECT_TRUE(m_program->logged("Pasting with Ctrl+Shift+V into foot")) << m_program->log();
        EXPECT_TRUE(m_program->logged("✅ Paste complete")) << m_program->log();
        EXPECT_EQ(foot.wait_for(bracketed_paste(TRANSCRIPT)), bracketed_paste(TRANSCRIPT));
    }

    // Before, the newest window of the app_id was brought back.
    TEST_F(SwayPaste, OfTwoFootWindowsTheOneInFrontAtTheStartGetsTheText)
    {
        RecordingTerminal older("foot", test_file("older.bytes"), "Older");
        ASSERT_TRUE(older.wait_until_ready());
        RecordingTerminal newer("foot", test_file("newer.bytes"), "Newer");
        ASSERT_TRUE(newer.wait_until_ready());
        ASSERT_TRUE(focus_titled("Older"));
        ASSERT_TRUE(m_program->dictate([] { ASSERT_TRUE(focus_titled("Newer")); })) << m_program->log();
        EXPECT_EQ(older.wait_for(bracketed_paste(TRANSCRIPT)), bracketed_paste(TRANSCRIPT));
        EXPECT_EQ(newer.bytes(), "");
    }

}
}
