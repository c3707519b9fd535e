// The program with the test pages against the real GNOME keyring on a private bus:
// started locked, its real unlock prompt (gcr's prompter) answered with xdotool; and
// the same daemon stopped, so that it owns its name but answers nothing. Each case runs
// in its own scripts/test-env (see CMakeLists.txt beside this file).
//
// The time bounds below catch a hang, not slowness: the main loop blocked by the keyring
// would wait as long as the prompt stays open (here seconds) or D-Bus's 25 s per call.
// They are kept well above what a desktop needs (the pages answer in a few milliseconds,
// the window shows in under 2 s) so that a loaded machine does not fail them.

#include "app_process.hpp"
#include "e2e_helpers.hpp"
#include "support/keyring_desktop.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace tessaryn::e2e;
using namespace std::chrono_literals;
using nlohmann::json;
using namespace tessaryn::test_support;

namespace {

constexpr double PAGE_ANSWER_BOUND_MS = 500;
constexpr auto WINDOW_BOUND = 10s;

int run(std::string const& command)
{
    return std::system(command.c_str());
}

void invoke(AppProcess& app, std::string const& command, json args = json::object())
{
    json call { { "cmd", command }, { "args", std::move(args) }, { "view", "main" }, { "timed", true } };
    app.send("emit e2e-invoke " + call.dump());
}

// The report of the page's call of `command`.
std::optional<json> wait_for_answer(
    AppProcess& app, std::string const& command, size_t from, std::chrono::seconds within)
{
    return wait_for_report(
        app, [&](json const& payload) { return payload.value("invoked", "") == command; }, from, within);
}

bool pages_ready(AppProcess& app)
{
    // The main page listens for the test's calls once it has reported its checks.
    return wait_for_report(app, [](json const& payload) {
        return payload.contains("checks") && payload.value("view", "") == "main";
    }).has_value();
}

class KeyringEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs scripts/test-env -c dbus,x11,keyring";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(runs_folder()); }
};

}

TEST_F(KeyringEndToEnd, ASaveWaitingOnTheUnlockPromptLeavesTheHotkeyAndThePagesWorking)
{
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info"));
    ASSERT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Tessaryn started"); }));
    ASSERT_TRUE(pages_ready(app));

    size_t reports = app.output_count();
    invoke(app, "save_settings", { { "openaiApiKey", "sk-e2e-typed-0123456789" } });
    ASSERT_TRUE(wait_for_keyring_prompt()) << "the keyring's unlock prompt did not show";

    // The hotkey still reaches the program's main loop. The prompter holds the keyboard
    // while it is up, so no program hears a key press then: the trigger a desktop binds
    // to a key, `tessaryn --toggle`, stands in for it.
    size_t errors = app.error_count();
    run(fmt::format("'{}' --toggle >/dev/null 2>&1", TESSARYN_APP_BINARY));
    EXPECT_TRUE(app.wait_for_error(
        [](auto const& line) {
            return contains(line, "tessaryn_lib::hotkey")
                && (contains(line, "Recording STARTED") || contains(line, "Microphone error")
                    || contains(line, "Captured target app"));
        },
        10s, errors))
        << "the hotkey was not heard while the prompt was open";

    // And the pages' commands answer at once.
    for (auto const* command : { "get_recording_state", "get_current_mode", "get_hotkey" }) {
        size_t from = app.output_count();
        invoke(app, command);
        auto answer = wait_for_answer(app, command, from, 10s);
        ASSERT_TRUE(answer) << command;
        EXPECT_TRUE((*answer)["ok"].get<bool>()) << answer->dump();
        EXPECT_LT((*answer)["elapsed_ms"].get<double>(), PAGE_ANSWER_BOUND_MS) << command;
    }
    EXPECT_TRUE(keyring_prompt_is_open()) << "the save is still waiting on the prompt";
    EXPECT_FALSE(wait_for_answer(app, "save_settings", reports, 1s));

    // Cancel: the save says so, with one log line.
    errors = app.error_count();
    ASSERT_TRUE(answer_keyring_prompt("Escape"));
    auto saved = wait_for_answer(app, "save_settings", reports, 20s);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved,
        (json { { "view", "main" }, { "invoked", "save_settings" }, { "ok", false },
            { "value", "Failed to write config: the keyring unlock was cancelled" },
            { "elapsed_ms", (*saved)["elapsed_ms"] } }));
    EXPECT_TRUE(app.wait_for_error(
        [](auto const& line) {
            return contains(line, "WARN")
                && contains(line, "The keyring unlock was cancelled: openai_api_key was not saved");
        },
        5s, errors));
    for (auto const& line : app.error_lines())
        EXPECT_FALSE(contains(line, "sk-e2e-typed")) << line;

    // The settings page shows no key yet, and says nothing was lost.
    size_t from = app.output_count();
    invoke(app, "get_settings");
    auto view = wait_for_answer(app, "get_settings", from, 20s);
    ASSERT_TRUE(view);
    EXPECT_EQ((*view)["value"]["openai_api_key_set"], false);
}

TEST_F(KeyringEndToEnd, AKeyringThatAnswersNothingNeitherHoldsUpStartUpNorASave)
{
    StoppedKeyring silent;
    ASSERT_TRUE(silent.stopped());

    auto started = std::chrono::steady_clock::now();
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info"));
    auto main = wait_for_window("Tessaryn", [](auto const& window) { return is_mapped(window); });
    ASSERT_TRUE(main) << "no main window";
    EXPECT_LT(std::chrono::steady_clock::now() - started, WINDOW_BOUND);
    ASSERT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Tessaryn started"); }, 5s));
    ASSERT_TRUE(pages_ready(app));

    size_t from = app.output_count();
    invoke(app, "save_settings", { { "openaiApiKey", "sk-e2e-unsaved-0123456789" } });
    size_t probe = app.output_count();
    invoke(app, "get_current_mode");
    auto mode = wait_for_answer(app, "get_current_mode", probe, 10s);
    ASSERT_TRUE(mode);
    EXPECT_LT((*mode)["elapsed_ms"].get<double>(), PAGE_ANSWER_BOUND_MS) << "the main loop waits on nothing";

    auto saved = wait_for_answer(app, "save_settings", from, 30s);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["value"], "Failed to write config: the keyring did not answer");
    EXPECT_TRUE(app.wait_for_error(
        [](auto const& line) {
            return contains(line, "The keyring did not answer within 3 s: openai_api_key was not saved");
        },
        5s));
}
