// The dictation's paste on X11 into real programs: terminals get the text once, through
// the keystroke they paste with; of two windows of one program, the one in front when the
// recording started gets it; a modifier held while the paste goes out changes nothing.
#include "desktop_drivers.hpp"
#include "dictating_program.hpp"
#include "real_desktop_env.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace tessaryn::e2e::desktop {
namespace {

    // Brings the newest window with that title to the front, as a click on it would.
    bool activate_titled(std::string const& title)
    {
        return run_program("xdotool", { "search", "--name", "^" + title + "$", "windowactivate", "--sync" }).status
            == 0;
    }

    class X11Paste : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!in_x11() || env("PULSE_SERVER").empty() || env("PASTE_TARGET_TEXT").empty())
                GTEST_SKIP() << "needs scripts/test-env -c dbus,x11,pulse,paste-target "
                                "(scripts/test.d/60-real-desktops.sh)";
            auto const* test = testing::UnitTest::GetInstance()->current_test_info();
            m_program = std::make_unique<DictatingProgram>(
                TRANSCRIPT, test_file(std::string("home-") + test->test_suite_name() + "-" + test->name()));
            // Started first: its main window takes the focus, the test's windows take it back.
            ASSERT_TRUE(m_program->start());
        }

        std::unique_ptr<DictatingProgram> m_program;
    };

    struct Terminal {
        char const* kind;
        char const* keystroke;
        friend void PrintTo(Terminal const& terminal, std::ostream* out) { *out << terminal.kind; }
    };

    class X11PasteIntoTerminals : public X11Paste, public testing::WithParamInterface<Terminal> { };

    // Before, a terminal got Ctrl+V: the byte 0x16, no text.
    TEST_P(X11PasteIntoTerminals, GetTheTextOnceWithTheirOwnKeystroke)
    {
        auto [kind, keystroke] = GetParam();
        RecordingTerminal terminal(kind, test_file(std::string("paste-") + kind + ".bytes"), "Dictated");
        ASSERT_TRUE(terminal.wait_until_ready());
        ASSERT_TRUE(activate_titled("Dictated"));
        ASSERT_TRUE(m_program->dictate()) << m_program->log();
        EXPECT_TRUE(m_program->logged(std::string("Pasting with ") + keystroke)) << m_program->log();
        EXPECT_TRUE(m_program->logged("✅ Paste complete")) << m_program->log();
        EXPECT_EQ(terminal.wait_for(bracketed_paste(TRANSCRIPT)), bracketed_paste(TRANSCRIPT));
    }

    INSTANTIATE_TEST_SUITE_P(X11, X11PasteIntoTerminals,
        testing::Values(Terminal { "xterm", "Shift+Insert" }, Terminal { "xfce4-terminal", "Ctrl+Shift+V" }),
        [](auto const& info) { return std::string(info.param.kind) == "xterm" ? "xterm" : "xfce4_terminal"; });

    // Before, the newest window of the program's class was brought back.
    TEST_F(X11Paste, OfTwoWindowsOfOneProgramTheOneInFrontAtTheStartGetsTheText)
    {
        RecordingTerminal older("xterm", test_file("older.bytes"), "Older");
        ASSERT_TRUE(older.wait_until_ready());
        RecordingTerminal newer("xterm", test_file("newer.bytes"), "Newer");
        ASSERT_TRUE(newer.wait_until_ready());
        ASSERT_TRUE(activate_titled("Older"));
        // The user looks at the newer window while speaking.
        ASSERT_TRUE(m_program->dictate([] { ASSERT_TRUE(activate_titled("Newer")); })) << m_program->log();
        EXPECT_EQ(older.wait_for(bracketed_paste(TRANSCRIPT)), bracketed_paste(TRANSCRIPT));
        EXPECT_EQ(newer.bytes(), "");
    }

    // Before, the held key joined the chord: Ctrl+Shift+V or Ctrl+Alt+V, which a text field
    // does not paste with.
    TEST_F(X11Paste, AModifierHeldThroughThePasteStillPastes)
    {
        for (auto const* held : { "Shift_L", "Alt_L" }) {
            SCOPED_TRACE(held);
            ASSERT_TRUE(activate_titled("Paste target"));
            auto before = read_file(env("PASTE_TARGET_TEXT"));
            ASSERT_TRUE(m_program->dictate([held] { ASSERT_TRUE(xtest_keys({ held, "down" })); })) << m_program->log();
            EXPECT_TRUE(paste_target_ends_with(TRANSCRIPT)) << read_file(env("PASTE_TARGET_TEXT"));
            ASSERT_TRUE(xtest_keys({ held, "up" }));
            EXPECT_EQ(read_file(env("PASTE_TARGET_TEXT")), before + TRANSCRIPT);
        }
    }

    // The default hotkey pressed to stop and held until the text is in: the keys released
    // around the paste are not pressed again as a new press of the hotkey would be.
    TEST_F(X11Paste, RightAltHeldFromTheStopThroughThePasteStartsNoRecording)
    {
        ASSERT_TRUE(activate_titled("Paste target"));
        ASSERT_TRUE(m_program->dictate({}, [] { ASSERT_TRUE(xtest_keys({ "Alt_R", "down" })); })) << m_program->log();
        EXPECT_TRUE(paste_target_ends_with(TRANSCRIPT)) << read_file(env("PASTE_TARGET_TEXT"));
        ASSERT_TRUE(xtest_keys({ "Alt_R", "up" }));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(m_program->recordings_started(), 1u) << m_program->log();
    }

}
}
