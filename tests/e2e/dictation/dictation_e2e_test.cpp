// The dictation end to end: a real X server with a window manager, a PulseAudio virtual
// microphone, a paste target window, the loopback speech-API fake, and the driver
// process wiring the Linux layers. Run under scripts/test-env (x11, pulse, paste-target).
#include "driver_process.hpp"
#include "paste_target.hpp"

#include "../cases/text_helpers.hpp"
#include "core/settings/config.hpp"
#include "support/fake_speech_api.hpp"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None) clash with its names.
#include "test_window.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tessaryn::e2e {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    using nlohmann::json;

    constexpr char const* TRANSCRIPT = "Hello from the speech fake.";
    constexpr char const* OUR_CLASS = "Tessaryn";
    constexpr char const* NO_MICROPHONE = "No microphone found. Check System Settings → Privacy → Microphone.";

    uint32_t little_endian(std::string const& bytes, size_t offset, size_t size)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= uint32_t(uint8_t(bytes.at(offset + i))) << (8 * i);
        return value;
    }

    // The peak of a 16-bit PCM WAV's samples.
    int peak(std::string const& wav)
    {
        int loudest = 0;
        for (size_t i = 44; i + 1 < wav.size(); i += 2)
            loudest = std::max(loudest, std::abs(int(int16_t(little_endian(wav, i, 2)))));
        return loudest;
    }

    class DictationEndToEnd : public ::testing::Test {
    protected:
        static void SetUpTestSuite()
        {
            s_speech = fs::temp_directory_path() / "tessaryn-e2e-speech.wav";
            std::string command
                = "espeak-ng -s 150 -w '" + s_speech.string() + "' 'Hello, this is a dictation test of two seconds.'";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }

        void SetUp() override
        {
            if (env("DISPLAY").empty() || env("PULSE_SERVER").empty() || env("PASTE_TARGET_TEXT").empty())
                GTEST_SKIP() << "needs scripts/test-env with x11, pulse and paste-target";
            m_home = fs::temp_directory_path()
                / ("tessaryn-e2e-" + std::to_string(::getpid()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(m_home);
            fs::create_directories(m_home / "config" / "tessaryn");
            Config config;
            config.default_mode = "raw";
            config.has_completed_onboarding = true;
            std::ofstream(m_home / "config" / "tessaryn" / "config.json") << config.serialize();
            m_speech_api.reply_text(std::string(" ") + TRANSCRIPT + " ");
            focus_empty_paste_target();
        }

        void TearDown() override
        {
            m_driver.reset();
            if (!m_home.empty() && !HasFailure())
                fs::remove_all(m_home);
        }

        void start_driver(std::map<std::string, std::string> extra = {})
        {
            extra.emplace("HOME", m_home.string());
            extra.emplace("XDG_CONFIG_HOME", (m_home / "config").string());
            extra.emplace("OPENAI_API_KEY", "sk-e2e");
            extra.emplace("TESSARYN_OPENAI_BASE_URL", m_speech_api.origin());
            extra.emplace("TESSARYN_LOG", "info");
            m_driver = std::make_unique<DriverProcess>(TESSARYN_DRIVER, extra, (m_home / "driver.log").string());
            ASSERT_FALSE(m_driver->wait_for([](json const& line) { return line.contains("driver"); }).is_null());
            // The paste target keeps the focus: the driver's windows are not shown.
            ASSERT_EQ(front_class(), "PasteTarget");
        }

        static void focus_empty_paste_target()
        {
            auto failed = e2e::focus_empty_paste_target();
            ASSERT_TRUE(failed.empty()) << failed;
        }

        // One dictation with the given press: start, speech, stop, then the paste.
        void dictate(std::function<void()> const& press)
        {
            press();
            ASSERT_FALSE(m_driver->wait_for(is_event("recording-state-changed")).is_null());
            play_into_microphone(s_speech.string());
            press();
            EXPECT_TRUE(wait_for_pasted(TRANSCRIPT)) << "pasted: '" << read_file(env("PASTE_TARGET_TEXT")) << "'";
        }

        void expect_the_fake_heard_the_microphone()
        {
            auto requests = m_speech_api.requests();
            ASSERT_FALSE(requests.empty());
            std::string wav;
            for (auto const& part : requests.back().parts) {
                if (part.name == "file")
                    wav = part.content;
            }
            ASSERT_GT(wav.size(), 44u);
            EXPECT_EQ(wav.substr(0, 4), "RIFF");
            EXPECT_EQ(little_endian(wav, 22, 2), std::stoul(env("PULSE_SOURCE_CHANNELS")));
            EXPECT_EQ(little_endian(wav, 24, 4), std::stoul(env("PULSE_SOURCE_RATE")));
            EXPECT_GT(peak(wav), 1000) << "the recording is silent";
        }

        // The pages' events of one dictation, in order, without the window each came through
        // (and without what the pages are told about the hotkey).
        std::vector<std::pair<std::string, json>> events() const
        {
            std::vector<std::pair<std::string, json>> out;
            for (auto const& line : m_driver->lines()) {
                if (line.contains("event") && line["event"] != "hotkey-status-changed")
                    out.emplace_back(line["event"], line["payload"]);
            }
            return out;
        }

        void expect_hud_shown_bottom_centre_and_hidden_before_the_paste()
        {
            std::optional<json> moved, shown, hidden, pasted;
            for (auto const& line : m_driver->lines()) {
                if (line.value("window", "") == "hud" && line["op"] == "move" && !moved)
                    moved = line;
                if (line.value("window", "") == "hud" && line["op"] == "show" && !shown)
                    shown = line;
                if (line.value("window", "") == "hud" && line["op"] == "hide")
                    hidden = line;
                if (line.contains("pasteboard"))
                    pasted = line;
            }
            ASSERT_TRUE(moved && shown && hidden && pasted);
            // 380 × 76 points, centred, 100 points above the bottom of the 1280 × 800 screen.
            EXPECT_EQ((*moved)["x"].get<double>() + 380 / 2, 1280 / 2);
            EXPECT_EQ((*moved)["y"].get<double>() + 76 + 100, 800);
            EXPECT_LE((*hidden)["ms"].get<int>(), (*pasted)["ms"].get<int>());
        }

        static inline fs::path s_speech;
        fs::path m_home;
        test_support::FakeSpeechApi m_speech_api;
        std::unique_ptr<DriverProcess> m_driver;
    };

    TEST_F(DictationEndToEnd, RightOptionDictatesIntoTheFocusedWindow)
    {
        start_driver();
        dictate([] { press_keys({ { "Alt_R", "tap" } }); });
        expect_the_fake_heard_the_microphone();

        std::vector<std::pair<std::string, json>> const expected {
            { "recording-state-changed", true },
            { "recording-state-changed", true },
            { "recording-state-changed", false },
            { "recording-state-changed", false },
            { "transcription-result", TRANSCRIPT },
            { "ai-processing-result", TRANSCRIPT },
        };
        EXPECT_EQ(events(), expected);
        expect_hud_shown_bottom_centre_and_hidden_before_the_paste();
        EXPECT_EQ(front_class(), "PasteTarget");
    }

    // The bare-modifier monitor learns of focus changes as they happen: a press while our
    // own window is in front reaches nothing; the first start follows the next press.
    TEST_F(DictationEndToEnd, RightOptionIsIgnoredWhileOurWindowIsInFront)
    {
        start_driver();
        TestWindow ours(OUR_CLASS, true);
        for (int i = 0; i < 300 && front_class() != OUR_CLASS; ++i) {
            (void)activate_application(OUR_CLASS, 1);
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(front_class(), OUR_CLASS);
        press_keys({ { "Alt_R", "tap" } });
        focus_empty_paste_target();
        auto const back_in_the_target
            = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();

        dictate([] { press_keys({ { "Alt_R", "tap" } }); });
        auto first_start = m_driver->wait_for(is_event("recording-state-changed"));
        ASSERT_FALSE(first_start.is_null());
        EXPECT_EQ(first_start["payload"], true);
        EXPECT_GT(first_start["mono_us"].get<int64_t>(), back_in_the_target)
            << "the press in our own window started a recording";
    }

    TEST_F(DictationEndToEnd, ACombinationSetAtRunTimeTakesOver)
    {
        start_driver();
        m_driver->send(R"(invoke set_hotkey {"newHotkey":{"kind":"combo","modifiers":["cmd","shift"],"key":"r"}})");
        auto answer = m_driver->wait_for([](json const& line) { return line.contains("ok"); });
        ASSERT_EQ(answer.value("ok", false), true) << answer.dump();
        // The tooltip names the combination once it is heard (it named Right Alt since the start).
        auto tooltip = m_driver->wait_for(
            [](json const& line) { return line.value("tooltip", "").find("Super") != std::string::npos; }, 1s);
        EXPECT_EQ(tooltip.value("tooltip", ""), "Tessaryn · Super+Shift+r to dictate") << tooltip.dump();

        // Right Alt no longer toggles.
        press_keys({ { "Alt_R", "tap" } });
        EXPECT_TRUE(m_driver->wait_for(is_event("recording-state-changed"), 500ms).is_null());

        dictate([] {
            press_keys({
                { "Super_L", "down" },
                { "Shift_L", "down" },
                { "r", "tap" },
                { "Shift_L", "up" },
                { "Super_L", "up" },
            });
        });
        expect_the_fake_heard_the_microphone();
        EXPECT_EQ(events().size(), 6u);
        EXPECT_EQ(front_class(), "PasteTarget");
    }

    TEST_F(DictationEndToEnd, WithoutASoundServerAPressReportsNoMicrophoneAndTheNextStartsAgain)
    {
        start_driver({ { "PULSE_SERVER", "unix:" + (m_home / "no-such-server").string() } });
        for (int press = 0; press < 2; ++press) {
            press_keys({ { "Alt_R", "tap" } });
            ASSERT_TRUE(m_driver->wait_for_count(is_event("recording-error"), size_t(press + 1)));
            std::this_thread::sleep_for(300ms); // past the key's debounce
        }
        std::vector<std::pair<std::string, json>> const expected { { "recording-error", NO_MICROPHONE },
            { "recording-error", NO_MICROPHONE } };
        EXPECT_EQ(events(), expected) << "the second press started again instead of stopping";
        EXPECT_NE(read_file(m_home / "driver.log").find(std::string("Microphone error: ") + NO_MICROPHONE),
            std::string::npos);
    }

    TEST_F(DictationEndToEnd, WithoutAKeyTheHudShowsTheFailureThenHidesAndOneNotificationTellsIt)
    {
        start_driver({ { "OPENAI_API_KEY", "" }, { "TESSARYN_E2E_MAIN", "hidden" } });
        press_keys({ { "Alt_R", "tap" } });
        ASSERT_FALSE(m_driver->wait_for(is_event("recording-state-changed")).is_null());
        play_into_microphone(s_speech.string());
        press_keys({ { "Alt_R", "tap" } });
        auto error = m_driver->wait_for(is_event("transcription-error"));
        ASSERT_NE(error.value("payload", "").find("API key not set"), std::string::npos) << error.dump();
        EXPECT_EQ(error.value("kind", ""), "openai-key-missing");

        auto is_hud = [](char const* op) {
            return [op](json const& line) { return line.value("window", "") == "hud" && line.value("op", "") == op; };
        };
        ASSERT_TRUE(m_driver->wait_for_count(is_hud("hide"), 1, 6s)) << "the HUD stayed on the failure";
        json hidden;
        for (auto const& line : m_driver->lines()) {
            if (is_hud("hide")(line))
                hidden = line;
        }
        EXPECT_GT(hidden["ms"].get<int>(), error["ms"].get<int>());

        std::vector<std::string> notifications;
        for (auto const& line : m_driver->lines()) {
            if (line.contains("notification"))
                notifications.push_back(line["notification"]);
        }
        EXPECT_EQ(notifications,
            std::vector<std::string> {
                "No API key — open Settings to add your OpenAI key, or turn on Local Whisper." });
    }

    TEST_F(DictationEndToEnd, TheReadinessCheckReadsThisDesktop)
    {
        auto readiness = [this] {
            m_driver->send("invoke get_system_readiness {}");
            auto answer = m_driver->wait_for([](json const& line) { return line.contains("ok"); }, 10s);
            std::map<std::string, std::string> states;
            for (auto const& row : answer["value"])
                states[row["facility"]] = row["state"];
            return std::pair { states, answer.dump() };
        };
        start_driver();
        auto [states, dump] = readiness();
        EXPECT_EQ(states["microphone"], "ready") << dump;
        EXPECT_EQ(states["hotkey"], "ready") << dump;
        EXPECT_EQ(states["paste"], "ready") << dump;
        EXPECT_EQ(states.size(), 5u) << dump;
        for (auto const& [facility, state] : states)
            EXPECT_TRUE(state == "ready" || state == "limited" || state == "missing") << facility;
        m_driver.reset();

        start_driver({ { "PULSE_SERVER", "unix:" + (m_home / "no-such-server").string() },
            { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (m_home / "no-such-bus").string() } });
        std::tie(states, dump) = readiness();
        EXPECT_EQ(states["microphone"], "missing") << dump;
        EXPECT_EQ(states["secrets"], "limited") << dump;
        EXPECT_EQ(states["hotkey"], "ready") << dump;
    }

    TEST_F(DictationEndToEnd, AFailedClipboardWriteSendsPasteError)
    {
        start_driver({ { "TESSARYN_E2E_BREAK", "pasteboard" } });
        press_keys({ { "Alt_R", "tap" } });
        ASSERT_FALSE(m_driver->wait_for(is_event("recording-state-changed")).is_null());
        play_into_microphone(s_speech.string());
        press_keys({ { "Alt_R", "tap" } });
        auto error = m_driver->wait_for(is_event("paste-error"));
        EXPECT_EQ(error.value("payload", ""), "Failed to write to clipboard");
        EXPECT_EQ(error.value("kind", ""), "paste-failed");
        EXPECT_TRUE(m_driver->wait_for(is_event("paste-fallback"), 300ms).is_null());
        EXPECT_TRUE(wait_for_pasted("", 300ms));
    }

    TEST_F(DictationEndToEnd, AFailedKeystrokeLeavesTheTextOnTheClipboard)
    {
        start_driver({ { "TESSARYN_E2E_BREAK", "keystroke" } });
        press_keys({ { "Alt_R", "tap" } });
        ASSERT_FALSE(m_driver->wait_for(is_event("recording-state-changed")).is_null());
        play_into_microphone(s_speech.string());
        press_keys({ { "Alt_R", "tap" } });
        auto fallback = m_driver->wait_for(is_event("paste-fallback"));
        EXPECT_EQ(fallback.value("payload", ""), "Text is in your clipboard. Press Cmd+V to paste manually.");
        EXPECT_EQ(fallback.value("kind", ""), "clipboard-only");
        EXPECT_TRUE(wait_for_pasted("", 300ms)) << "nothing was pasted";

        // The user pastes by hand: the program still serves the CLIPBOARD.
        press_keys({ { "Control_L", "down" }, { "v", "tap" }, { "Control_L", "up" } });
        EXPECT_TRUE(wait_for_pasted(TRANSCRIPT));
    }

}
}
