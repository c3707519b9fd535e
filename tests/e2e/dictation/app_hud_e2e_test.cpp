// The program itself dictating while a person clicks its HUD and the window manager is
// asked to close it: a real X server with a window manager, a PulseAudio virtual
// microphone, a paste target window and the loopback speech-API fake. Run under
// scripts/test-env (dbus with TEST_ENV_DBUS_ACTIVATION=0, x11, pulse, paste-target): the
// session has no Secret Service, so the program keeps its secrets in secrets.json.
#include "../cases/app_process.hpp"
#include "../cases/x11_actions.hpp"
#include "driver_process.hpp"
#include "paste_target.hpp"

#include "../cases/text_helpers.hpp"
#include "core/settings/config.hpp"
#include "support/fake_speech_api.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace tessaryn::e2e {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    constexpr char const* TRANSCRIPT = "Hello from the speech fake.";

    struct HudWindow {
        std::string id;
        int x { 0 };
        int y { 0 };
    };

    // The HUD's client window (not GTK's 10 × 10 leader), when it is mapped.
    std::optional<HudWindow> find_hud(bool mapped)
    {
        std::regex line(R"(\s*(0x[0-9a-f]+) "Tessaryn HUD": \("tessaryn" "Tessaryn"\)\s+380x76)");
        std::istringstream tree(command_output("xwininfo -root -tree"));
        std::smatch match;
        for (std::string text; std::getline(tree, text);) {
            if (!std::regex_search(text, match, line))
                continue;
            auto info = command_output("xwininfo -id " + match[1].str());
            if (mapped != contains(info, "Map State: IsViewable"))
                continue;
            std::smatch x, y;
            std::regex_search(info, x, std::regex(R"(Absolute upper-left X:\s+(-?\d+))"));
            std::regex_search(info, y, std::regex(R"(Absolute upper-left Y:\s+(-?\d+))"));
            return HudWindow { match[1], std::stoi(x[1]), std::stoi(y[1]) };
        }
        return std::nullopt;
    }

    std::optional<HudWindow> wait_for_hud(bool mapped)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (auto hud = find_hud(mapped))
                return hud;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    // The window manager may still be handing the focus to main, which maps after the start
    // line: the paste target is asked again a few times.
    void focus_empty_paste_target()
    {
        auto failed = e2e::focus_empty_paste_target(4, 20s);
        ASSERT_TRUE(failed.empty()) << failed;
    }

    class AppDictationEndToEnd : public ::testing::Test {
    protected:
        static void SetUpTestSuite()
        {
            s_speech = fs::temp_directory_path() / "tessaryn-e2e-app-speech.wav";
            std::string command
                = "espeak-ng -s 150 -w '" + s_speech.string() + "' 'Hello, this is a dictation test of two seconds.'";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }

        void SetUp() override
        {
            if (env("DISPLAY").empty() || env("PULSE_SERVER").empty() || env("PASTE_TARGET_TEXT").empty())
                GTEST_SKIP() << "needs scripts/test-env with dbus, x11, pulse and paste-target";
            m_home = fs::temp_directory_path() / ("tessaryn-e2e-app-" + std::to_string(::getpid()));
            fs::remove_all(m_home);
            fs::create_directories(m_home / "config" / "tessaryn");
            Config config;
            config.default_mode = "raw";
            config.has_completed_onboarding = true;
            std::ofstream(m_home / "config" / "tessaryn" / "config.json") << config.serialize();
            m_speech_api.reply_text(std::string(" ") + TRANSCRIPT + " ");
        }

        void TearDown() override
        {
            if (!m_home.empty() && !HasFailure())
                fs::remove_all(m_home);
        }

        std::unique_ptr<AppProcess> start_app()
        {
            auto app = std::make_unique<AppProcess>(TESSARYN_APP_BINARY,
                std::vector<std::string> { "HOME=" + m_home.string(), "XDG_CONFIG_HOME=" + (m_home / "config").string(),
                    "XDG_DATA_HOME=" + (m_home / "data").string(), "OPENAI_API_KEY=sk-e2e",
                    "TESSARYN_OPENAI_BASE_URL=" + m_speech_api.origin(), "TESSARYN_LOG_STYLE=never",
                    "TESSARYN_LOG=info,tessaryn_shell::window=debug" });
            return app;
        }

        // The next "HUD show() succeeded" after `from` lines of standard error.
        static bool wait_for_hud_shown(AppProcess& app, size_t from)
        {
            return app
                .wait_for_error([](auto const& line) { return contains(line, "🪟 HUD show() succeeded"); }, 15s, from)
                .has_value();
        }

        static inline fs::path s_speech;
        fs::path m_home;
        test_support::FakeSpeechApi m_speech_api;
    };

    TEST_F(AppDictationEndToEnd, AClickedAndClosedHudKeepsThePasteAndShowsAtTheNextRecording)
    {
        auto app = start_app();
        ASSERT_TRUE(app->wait_for_error([](auto const& line) { return contains(line, "Tessaryn started"); }));
        // The main window takes the focus at start (once mapped, which may follow the start
        // line); the person then goes back to their editor.
        for (int attempt = 0; attempt < 100 && front_class() != "Tessaryn"; ++attempt)
            std::this_thread::sleep_for(100ms);
        // Main may ask for the focus once more as it finishes mapping: go back until the
        // editor stays in front.
        for (int attempt = 0; attempt < 3; ++attempt) {
            focus_empty_paste_target();
            std::this_thread::sleep_for(300ms);
            if (front_class() == "PasteTarget")
                break;
        }
        ASSERT_EQ(front_class(), "PasteTarget");

        size_t from = app->error_count();
        press_keys({ { "Alt_R", "tap" } });
        ASSERT_TRUE(wait_for_hud_shown(*app, from));
        auto hud = wait_for_hud(true);
        ASSERT_TRUE(hud);
        click_at(hud->x + 190, hud->y + 38);
        request_close_from_window_manager(hud->id);
        send_delete_window(hud->id);
        EXPECT_TRUE(app->wait_for_error(
            [](auto const& line) { return contains(line, "Refused to close window hud"); }, 10s, from));
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(front_class(), "PasteTarget") << "the click on the HUD took the application in front";

        play_into_microphone(s_speech.string());
        press_keys({ { "Alt_R", "tap" } });
        EXPECT_TRUE(wait_for_pasted(TRANSCRIPT, 20s)) << "pasted: '" << read_file(env("PASTE_TARGET_TEXT")) << "'";
        EXPECT_TRUE(wait_for_hud(false)) << "the HUD is hidden for the paste, and still exists";
        // The dictation looked for its keys: on this bus no Secret Service, so the private file.
        EXPECT_TRUE(app->wait_for_error([](auto const& line) {
            return contains(line, "No Secret Service on the session bus: secrets are kept in ");
        }));

        // The next recording shows it again, and the paste still lands.
        focus_empty_paste_target();
        from = app->error_count();
        press_keys({ { "Alt_R", "tap" } });
        EXPECT_TRUE(wait_for_hud_shown(*app, from));
        EXPECT_TRUE(wait_for_hud(true));
        play_into_microphone(s_speech.string());
        press_keys({ { "Alt_R", "tap" } });
        EXPECT_TRUE(wait_for_pasted(TRANSCRIPT, 20s)) << "pasted: '" << read_file(env("PASTE_TARGET_TEXT")) << "'";
        for (auto const& line : app->error_lines()) {
            EXPECT_FALSE(contains(line, "HUD window NOT FOUND")) << line;
            EXPECT_FALSE(contains(line, "sk-e2e")) << line;
        }
        app.reset();
    }

}
}
