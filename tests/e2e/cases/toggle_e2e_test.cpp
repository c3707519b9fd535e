// `tessaryn --toggle` against the real program: a private session bus (scripts/test-env
// with dbus and x11) and the program built with the test pages.
#include "app_process.hpp"
#include "text_helpers.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace tessaryn::e2e;
using namespace std::chrono_literals;

namespace {

constexpr char const* BUS_NAME = "com.tessaryn.desktop";

CommandRun run_toggle()
{
    return run_command(fmt::format("'{}' --toggle", TESSARYN_APP_BINARY));
}

bool bus_name_has_owner()
{
    auto reply = command_output(fmt::format("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                            "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:{}",
        BUS_NAME));
    return contains(reply, "boolean true");
}

// Windows of class Tessaryn other than the HUD, which a failed start may show on its own.
int tessaryn_windows()
{
    std::istringstream tree(command_output("xwininfo -root -tree"));
    int count = 0;
    for (std::string line; std::getline(tree, line);) {
        if (line.find("(\"tessaryn\" \"Tessaryn\")") != std::string::npos
            && line.find("\"Tessaryn HUD\"") == std::string::npos)
            ++count;
    }
    return count;
}

class ToggleCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs scripts/test-env with dbus and x11";
        m_folder = std::filesystem::temp_directory_path() / fmt::format("tessaryn-toggle-e2e-{}", getpid());
        std::filesystem::create_directories(m_folder / "config");
    }

    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::vector<std::string> environment() const
    {
        return { "XDG_CONFIG_HOME=" + (m_folder / "config").string(), "XDG_DATA_HOME=" + (m_folder / "data").string(),
            "TESSARYN_LOG_STYLE=never", "TESSARYN_LOG=info" };
    }

    std::filesystem::path m_folder;
};

}

TEST_F(ToggleCommandTest, WithNoRunningInstanceItSaysSoAndStartsNothing)
{
    ASSERT_FALSE(bus_name_has_owner());
    auto run = run_toggle();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "tessaryn --toggle: Tessaryn is not running\n");
    EXPECT_FALSE(bus_name_has_owner());
    EXPECT_EQ(tessaryn_windows(), 0);
}

TEST_F(ToggleCommandTest, TogglesTheRunningInstanceWithoutOpeningAWindow)
{
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment());
    ASSERT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Tessaryn started"); }));
    auto windows = tessaryn_windows();

    auto started = app.error_count();
    auto first = run_toggle();
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output, "");
    ASSERT_TRUE(app.wait_for_error(
        [](auto const& line) { return contains(line, "▶ Recording STARTED"); }, std::chrono::seconds(10), started));

    // The start either got the microphone or failed back to idle (no sound server here).
    auto outcome = app.wait_for_error(
        [](auto const& line) { return contains(line, "Sample rate: ") || contains(line, "Microphone error: "); },
        std::chrono::seconds(10), started);
    ASSERT_TRUE(outcome);
    bool recording = contains(*outcome, "Sample rate: ");

    // Past the debounce, the next request toggles again: a stop, or a new start.
    std::this_thread::sleep_for(300ms);
    auto before_second = app.error_count();
    auto second = run_toggle();
    EXPECT_EQ(second.status, 0) << second.output;
    std::string expected = recording ? "■ Recording STOPPED" : "▶ Recording STARTED";
    EXPECT_TRUE(app.wait_for_error(
        [&](auto const& line) { return contains(line, expected); }, std::chrono::seconds(10), before_second));

    EXPECT_EQ(tessaryn_windows(), windows) << "the asking process opened a window";
    EXPECT_TRUE(app.running());
}
