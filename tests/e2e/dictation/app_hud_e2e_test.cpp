// The program itself dictating while a person clicks its HUD and the window manager is
// asked to close it (the test desktop of app_fixture.hpp).
#include "../cases/x11_actions.hpp"
#include "app_fixture.hpp"
#include "driver_process.hpp"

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

    void focus_empty_paste_target()
    {
        auto failed = e2e::focus_empty_paste_target(4, 20s);
        ASSERT_TRUE(failed.empty()) << failed;
    }

    class AppDictationEndToEnd : public AppEndToEnd {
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
            AppEndToEnd::SetUp();
            m_speech_api.reply_text(std::string(" ") + TRANSCRIPT + " ");
        }

        // The next "HUD show() succeeded" after `from` lines of standard error.
        static bool wait_for_hud_shown(AppProcess& app, size_t from)
        {
            return app
                .wait_for_error([](auto const& line) { return contains(line, "🪟 HUD show() succeeded"); }, 15s, from)
                .has_value();
        }

        static inline fs::path s_speech;
    };

    TEST_F(AppDictationEndToEnd, AClickedAndClosedHudKeepsThePasteAndShowsAtTheNextRecording)
    {
        auto app = start_app();
        ASSERT_TRUE(app->wait_for_error([](auto const& line) { return contains(line, "Tessaryn started"); }));
        back_to_the_editor();
        if (HasFatalFailure())
            return;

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
