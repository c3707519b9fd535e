#pragma once

// The program itself on the test desktop: a real X server with a window manager, a
// PulseAudio virtual microphone, a paste target window and the loopback speech-API fake.
// Run under scripts/test-env (dbus with TEST_ENV_DBUS_ACTIVATION=0, x11, pulse,
// paste-target): the session has no Secret Service, so the program keeps its secrets in
// secrets.json.

#include "../cases/app_process.hpp"
#include "paste_target.hpp"

#include "../cases/text_helpers.hpp"
#include "core/settings/config.hpp"
#include "support/fake_speech_api.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace tessaryn::e2e {

class AppEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (env("DISPLAY").empty() || env("PULSE_SERVER").empty() || env("PASTE_TARGET_TEXT").empty())
            GTEST_SKIP() << "needs scripts/test-env with dbus, x11, pulse and paste-target";
        m_home = std::filesystem::temp_directory_path() / ("tessaryn-e2e-app-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_home);
        std::filesystem::create_directories(m_home / "config" / "tessaryn");
        Config config;
        config.default_mode = "raw";
        config.has_completed_onboarding = true;
        std::ofstream(m_home / "config" / "tessaryn" / "config.json") << config.serialize();
    }

    void TearDown() override
    {
        if (!m_home.empty() && !HasFailure())
            std::filesystem::remove_all(m_home);
    }

    std::unique_ptr<AppProcess> start_app()
    {
        return std::make_unique<AppProcess>(TESSARYN_APP_BINARY,
            std::vector<std::string> { "HOME=" + m_home.string(), "XDG_CONFIG_HOME=" + (m_home / "config").string(),
                "XDG_DATA_HOME=" + (m_home / "data").string(), "OPENAI_API_KEY=sk-e2e",
                "TESSARYN_OPENAI_BASE_URL=" + m_speech_api.origin(), "TESSARYN_LOG_STYLE=never",
                "TESSARYN_LOG=info,tessaryn_shell::window=debug" });
    }

    // The main window takes the focus at start (once mapped, which may follow the start
    // line), and may ask for it once more as it finishes mapping; the person then goes
    // back to their editor until it stays in front.
    static void back_to_the_editor()
    {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 100 && front_class() != "Tessaryn"; ++attempt)
            std::this_thread::sleep_for(100ms);
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto failed = focus_empty_paste_target(4, 20s);
            ASSERT_TRUE(failed.empty()) << failed;
            std::this_thread::sleep_for(300ms);
            if (front_class() == "PasteTarget")
                break;
        }
        ASSERT_EQ(front_class(), "PasteTarget");
    }

    std::filesystem::path m_home;
    test_support::FakeSpeechApi m_speech_api;
};

}
