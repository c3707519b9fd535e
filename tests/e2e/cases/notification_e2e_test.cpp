// A failed dictation while the main window is hidden is told by one desktop notification,
// checked on a notification server of ours on the private bus; with main shown, the pages
// tell it and no notification comes. The program (with the test pages) runs under
// scripts/test-env with dbus and x11 and no sound server, so every start fails for want
// of a microphone.
#include "app_process.hpp"
#include "e2e_helpers.hpp"
#include "notification_server.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace tessaryn::e2e;
using namespace std::chrono_literals;

namespace {

class NotificationTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs scripts/test-env with dbus and x11";
        m_folder = std::filesystem::temp_directory_path() / fmt::format("tessaryn-notify-e2e-{}", getpid());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::vector<std::string> environment() const
    {
        return { "XDG_CONFIG_HOME=" + (m_folder / "config").string(), "XDG_DATA_HOME=" + (m_folder / "data").string(),
            "PULSE_SERVER=unix:" + (m_folder / "no-sound-server").string(), "TESSARYN_LOG_STYLE=never",
            "TESSARYN_LOG=info" };
    }

    // One press of the hotkey through the running instance; waits for the start to fail.
    void dictate_without_microphone(AppProcess& app)
    {
        auto from = app.error_count();
        auto toggled = command_output(fmt::format("'{}' --toggle 2>&1; echo \"exit=$?\"", TESSARYN_APP_BINARY));
        ASSERT_TRUE(contains(toggled, "exit=0")) << toggled;
        ASSERT_TRUE(app.wait_for_error(
            [](auto const& line) { return contains(line, "Microphone error: "); }, std::chrono::seconds(10), from));
    }

    std::filesystem::path m_folder;
};

}

TEST_F(NotificationTest, AFailureWhileMainIsHiddenIsToldOnceAndNotWhileMainIsShown)
{
    NotificationServer server;
    ASSERT_TRUE(server.owns_name());
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment());
    ASSERT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Tessaryn started"); }));

    app.send("hide main");
    dictate_without_microphone(app);
    ASSERT_TRUE(server.wait_for(1, 5s)) << "no notification reached the server";
    // Past the HUD's failure time: still one for the one dictation.
    std::this_thread::sleep_for(4s);
    auto shown = server.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(contains(shown[0].body + " " + shown[0].summary, "microphone"))
        << shown[0].summary << " / " << shown[0].body;
    EXPECT_EQ(shown[0].body.find('<'), std::string::npos) << "the text is plain";

    app.send("show main");
    std::this_thread::sleep_for(500ms);
    dictate_without_microphone(app);
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(server.shown().size(), 1u) << "a notification came while main was shown";
    EXPECT_TRUE(app.running());
}
