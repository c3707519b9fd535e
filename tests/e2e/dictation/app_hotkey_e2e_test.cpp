// The program's hotkeys as a person on the test desktop of app_fixture.hpp meets them: a
// Right Alt that is AltGr on the layout, and `tessaryn --toggle` while the sound server
// hangs.
#include "app_fixture.hpp"
#include "driver_process.hpp"

#include <algorithm>
#include <csignal>

namespace tessaryn::e2e {
namespace {

    using namespace std::chrono_literals;

    constexpr char const* RIGHT_ALT = "#108";
    constexpr char const* STARTED = "▶ Recording STARTED";
    constexpr char const* STOPPED = "■ Recording STOPPED";

    size_t count_lines(AppProcess& app, size_t from, std::string const& text)
    {
        auto lines = app.error_lines(from);
        return std::ranges::count_if(lines, [&](auto const& line) { return contains(line, text); });
    }

    std::function<bool(std::string const&)> has(std::string text)
    {
        return [text = std::move(text)](std::string const& line) { return contains(line, text); };
    }

    class AppHotkeyEndToEnd : public AppEndToEnd {
    protected:
        void SetUp() override
        {
            AppEndToEnd::SetUp();
            // No text comes back, so a stopped recording pastes nothing into the editor.
            m_speech_api.reply_text("");
        }
    };

    class SetLayout {
    public:
        explicit SetLayout(char const* layout) { set(layout); }
        ~SetLayout() { set("us"); }
        static void set(char const* layout)
        {
            ASSERT_EQ(std::system((std::string("setxkbmap ") + layout).c_str()), 0) << layout;
        }
    };

    TEST_F(AppHotkeyEndToEnd, RightAltTogglesOnItsPressButWhereItIsAltGrOnlyOnALoneTap)
    {
        SetLayout us("us");
        auto app = start_app();
        ASSERT_TRUE(app->wait_for_error(has("Tessaryn started")));
        back_to_the_editor();
        if (HasFatalFailure())
            return;

        // US layout: the press itself toggles, before the key comes up.
        auto from = app->error_count();
        press_keys({ { RIGHT_ALT, "down" } });
        EXPECT_TRUE(app->wait_for_error(has(STARTED), 10s, from)) << "the press alone did not start a recording";
        press_keys({ { RIGHT_ALT, "up" } });
        std::this_thread::sleep_for(300ms); // past the debounce
        press_keys({ { RIGHT_ALT, "tap" } });
        ASSERT_TRUE(app->wait_for_error(has(STOPPED), 10s, from));

        // German layout, chosen while the program runs: Right Alt is AltGr.
        from = app->error_count();
        SetLayout::set("de");
        ASSERT_TRUE(app->wait_for_error(has("🎹 Right Alt is the layout's AltGr"), 10s, from));
        auto failed = focus_empty_paste_target(4, 20s);
        ASSERT_TRUE(failed.empty()) << failed;
        press_keys({ { RIGHT_ALT, "down" }, { "#24", "tap" }, { RIGHT_ALT, "up" } });
        EXPECT_TRUE(wait_for_pasted("@")) << "AltGr+Q typed '" << read_file(env("PASTE_TARGET_TEXT")) << "'";

        // A lone tap toggles; the chord before it did not (else this would be a stop).
        std::this_thread::sleep_for(300ms);
        auto tap_from = app->error_count();
        press_keys({ { RIGHT_ALT, "tap" } });
        ASSERT_TRUE(app->wait_for_error(has(STARTED), 10s, tap_from)) << "the lone tap started no recording";
        EXPECT_EQ(count_lines(*app, from, STARTED), 1u);
        EXPECT_EQ(count_lines(*app, from, STOPPED), 0u);
        EXPECT_EQ(read_file(env("PASTE_TARGET_TEXT")), "@");
    }

    // Stops the test desktop's sound server for its lifetime, as a hung one is.
    class StoppedSoundServer {
    public:
        StoppedSoundServer()
            : m_pid(std::atoi(env("TEST_ENV_PULSE_PID").c_str()))
        {
            if (m_pid > 0)
                ::kill(m_pid, SIGSTOP);
        }
        ~StoppedSoundServer() { resume(); }
        void resume()
        {
            if (m_pid > 0)
                ::kill(m_pid, SIGCONT);
            m_pid = 0;
        }
        [[nodiscard]] bool stopped() const { return m_pid > 0; }

    private:
        int m_pid;
    };

    CommandRun run_toggle()
    {
        return run_command(std::string("'") + TESSARYN_APP_BINARY + "' --toggle");
    }

    TEST_F(AppHotkeyEndToEnd, TheToggleCommandSaysWhatHappenedWhileTheSoundServerHangs)
    {
        auto app = start_app();
        ASSERT_TRUE(app->wait_for_error(has("Tessaryn started")));
        StoppedSoundServer hung;
        ASSERT_TRUE(hung.stopped()) << "needs TEST_ENV_PULSE_PID from scripts/test-env's pulse";

        // Taken at once: it is carried out and answered.
        auto from = app->error_count();
        auto first = run_toggle();
        EXPECT_EQ(first.status, 0) << first.output;
        EXPECT_EQ(first.output, "");
        ASSERT_TRUE(app->wait_for_error(has(STARTED), 10s, from));

        // The start now waits on the hung sound server for longer than a request may wait.
        auto second = run_toggle();
        EXPECT_EQ(second.status, 1) << second.output;
        EXPECT_TRUE(contains(second.output, "nothing was started or stopped")) << second.output;

        // When the program gets to it, it drops it: no stop, no second start.
        EXPECT_TRUE(app->wait_for_error(has("Toggle request from the command line dropped"), 20s, from));
        hung.resume();
        auto third_from = app->error_count();
        std::this_thread::sleep_for(300ms);
        auto third = run_toggle();
        EXPECT_EQ(third.status, 0) << third.output;
        ASSERT_TRUE(app->wait_for_error(has("Toggle requested from the command line"), 10s, third_from));
        EXPECT_EQ(count_lines(*app, from, STARTED) + count_lines(*app, from, STOPPED), 2u)
            << "the first request and the third toggle, and nothing for the dropped one";
    }

}
}
