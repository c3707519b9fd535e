#include "app_process.hpp"
#include "e2e_helpers.hpp"
#include "process_tree.hpp"
#include "x11_actions.hpp"
#include "xembed_tray_host.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <regex>
#include <set>

#include <sys/prctl.h>
#include <unistd.h>

using namespace tessaryn::e2e;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// The desktop these cases expect has an X11 tray: closing main hides it.
class AppTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (scripts/test.d/50-e2e.sh provides one)";
        m_tray_host.emplace();
        ASSERT_TRUE(m_tray_host->ready()) << "trayer did not take the tray selection";
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(runs_folder()); }

    std::optional<XEmbedTrayHost> m_tray_host;
};

bool is_started_line(std::string const& line)
{
    return contains(line, "Tessaryn started");
}

// What setup logged under "tessaryn_lib" with the default settings, in its order. The
// hotkey's own lines may sit between the tray and the mode, so they are left out.
void expect_setup_lines(std::vector<std::string> const& lines)
{
    std::vector<std::string> ours;
    for (auto const& line : lines) {
        if (!contains(line, " tessaryn_lib") || contains(line, "tessaryn_lib::hotkey")
            || contains(line, "tessaryn_lib::bare_modifier"))
            continue;
        auto message = line.substr(line.find("] ") + 2);
        if (!message.starts_with("🎹"))
            ours.push_back(message);
    }
    std::vector<std::string> const expected {
        "Desktop session: x11; trigger: X11 key grab and XInput2 monitor, tessaryn --toggle; paste keystroke: XTest; "
        "clipboard: GTK; front app: active X11 window; HUD: X11 window",
        "✅ Tray icon registered (id: TrayIconId(\"main\"))",
        "Restored saved mode: clean-text",
        "🪟 HUD webview background set to transparent (CALayer draws fill)",
        "🪟 HUD vibrancy cleared",
        "🪟 HUD contentView subview class: WebKitWebView",
        "🪟 Found WKWebView — disabling native drawing + rounding its layer",
        "🪟 NSWindow backing layer set to transparent",
        "Tessaryn started",
    };
    EXPECT_EQ(ours, expected);
}

// The main window as start-up leaves it: shown at its configured size, the HUD hidden.
std::optional<XWindow> expect_started_windows()
{
    auto main
        = wait_for_window("Tessaryn", [](auto const& window) { return window.width == 440 && is_mapped(window); });
    if (!main) {
        ADD_FAILURE() << "no main window";
        return std::nullopt;
    }
    EXPECT_EQ(main->width, 440);
    EXPECT_EQ(main->height, 780);
    EXPECT_TRUE(is_mapped(*main));
    auto main_properties = properties(*main);
    EXPECT_TRUE(contains(main_properties, "program specified minimum size: 380 by 600")) << main_properties;
    EXPECT_TRUE(contains(main_properties, "WM_CLASS(STRING) = \"tessaryn\", \"Tessaryn\""));
    EXPECT_FALSE(contains(main_properties, "_NET_WM_STATE_ABOVE"));
    // The HUD exists but was never shown.
    auto hud = find_window("Tessaryn HUD");
    EXPECT_TRUE(!hud || !is_mapped(*hud));
    return main;
}

}

TEST_F(AppTest, StartsWithItsWindowsAndLogsSetupInOrder)
{
    AppProcess app(TESSARYN_APP_BINARY, environment("info"));
    ASSERT_TRUE(app.wait_for_error(is_started_line));
    expect_setup_lines(app.error_lines());
    expect_started_windows();
    EXPECT_TRUE(app.running());
    // With an X11 tray manager and no StatusNotifierWatcher, the icon is the XEmbed one.
    EXPECT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Tray: XEmbed icon"); }, 1s));
}

TEST_F(AppTest, TheTrayIconCarriesATooltipButNoTitle)
{
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info"));
    ASSERT_TRUE(app.wait_for_error(is_started_line));
    app.send("tray-title");
    auto line = app.wait_for_output([](auto const& text) { return text.starts_with("TRAY-TITLE "); });
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "TRAY-TITLE (none)");
}

TEST_F(AppTest, WithoutALogFilterOnlyErrorsPrint)
{
    AppProcess app(TESSARYN_APP_BINARY, environment(""));
    ASSERT_TRUE(wait_for_window("Tessaryn", [](auto const& window) { return window.width == 440; }));
    std::this_thread::sleep_for(1s);
    for (auto const& line : app.error_lines()) {
        EXPECT_FALSE(contains(line, " INFO ")) << line;
        EXPECT_FALSE(contains(line, " WARN ")) << line;
    }
}

TEST_F(AppTest, PagesInBothWindowsGetAnswersRefusalsAndEvents)
{
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info,tessaryn_shell::ipc=debug"));
    std::map<std::string, json> checks;
    for (int i = 0; i < 2; ++i) {
        auto report = wait_for_report(
            app, [&](json const& payload) { return payload.contains("checks") && !checks.contains(payload["view"]); });
        ASSERT_TRUE(report) << "no report from the pages";
        checks[(*report)["view"]] = (*report)["checks"];
    }
    for (auto const* view : { "main", "hud" }) {
        auto const& check = checks.at(view);
        EXPECT_EQ(check["version"], (json { { "ok", true }, { "value", "0.5.1" } })) << view;
        EXPECT_EQ(check["recording"], (json { { "ok", true }, { "value", false } })) << view;
        EXPECT_EQ(check["set_size"],
            (json { { "ok", false }, { "value", "Command plugin:window|set_size not allowed by ACL" } }))
            << view;
        EXPECT_EQ(check["unregister_all"],
            (json { { "ok", false }, { "value", "Command plugin:global-shortcut|unregister_all not allowed by ACL" } }))
            << view;
        EXPECT_EQ(check["misspelt"], (json { { "ok", false }, { "value", "Command get_recordng_state not found" } }))
            << view;
        EXPECT_EQ(check["after_garbage"], (json { { "ok", true }, { "value", "0.5.1" } })) << view;
        EXPECT_EQ(check["deep_args"],
            (json { { "ok", false },
                { "value",
                    "invalid args `modeId` for command `set_current_mode`: invalid type: sequence, expected a "
                    "string" } }))
            << view;
        EXPECT_EQ(check["after_deep"], (json { { "ok", true }, { "value", "0.5.1" } })) << view;
    }

    // An event from the core reaches the listeners of both pages.
    app.send(R"(emit e2e-ping {"n":1})");
    std::set<std::string> received;
    for (int i = 0; i < 2; ++i) {
        auto report = wait_for_report(app, [&](json const& payload) {
            return payload.value("received", "") == "e2e-ping" && !received.contains(payload["view"]);
        });
        ASSERT_TRUE(report);
        EXPECT_EQ((*report)["payload"], (json { { "n", 1 } }));
        received.insert((*report)["view"]);
    }

    // A mode chosen in the tray reaches the core's listeners and both pages.
    app.send("tray mode:poetry-bars");
    EXPECT_TRUE(app.wait_for_output([](auto const& line) { return line == "EVENT mode-changed \"poetry-bars\""; }));
    received.clear();
    for (int i = 0; i < 2; ++i) {
        auto report = wait_for_report(app, [&](json const& payload) {
            return payload.value("received", "") == "mode-changed" && !received.contains(payload["view"]);
        });
        ASSERT_TRUE(report);
        EXPECT_EQ((*report)["payload"], "poetry-bars");
        received.insert((*report)["view"]);
    }
    EXPECT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Mode set from tray: poetry-bars"); }));

    EXPECT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Refused to load data:text/html"); }));
    for (auto const& line : app.error_lines())
        EXPECT_FALSE(contains(line, "reply 5000")) << line;
}

TEST_F(AppTest, ClosingMainHidesItTheHudFloatsAndQuitEndsWithZero)
{
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info"));
    ASSERT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Tessaryn started"); }));
    auto main = wait_for_window("Tessaryn", [](auto const& window) { return is_mapped(window); });
    ASSERT_TRUE(main);

    app.send("close main");
    ASSERT_TRUE(app.wait_for_output([](auto const& line) { return line == "DONE close"; }));
    EXPECT_TRUE(wait_until([&] { return !is_mapped(*main); }));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(find_window("Tessaryn"));

    app.send("show-hud");
    // The window manager may report the frame before the size request has been applied:
    // wait for the settled geometry, then check it.
    auto hud = wait_for_window("Tessaryn HUD",
        [](auto const& window) { return is_mapped(window) && window.width == 380 && window.height == 76; });
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->width, 380);
    EXPECT_EQ(hud->height, 76);
    EXPECT_TRUE(wait_until([&] { return contains(properties(*hud), "_NET_WM_STATE_ABOVE"); })) << properties(*hud);
    auto hud_properties = properties(*hud);
    EXPECT_TRUE(contains(hud_properties, "_NET_WM_STATE_SKIP_TASKBAR")) << hud_properties;
    // Motif hints with functions and decorations set (flags 3): every function but close
    // (0x21: all, minus close), no decorations.
    EXPECT_TRUE(contains(hud_properties, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x21, 0x0")) << hud_properties;
    EXPECT_TRUE(contains(hud_properties, "Client accepts input or input focus: False")) << hud_properties;
    EXPECT_TRUE(contains(hud_properties, "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NOTIFICATION"))
        << hud_properties;
    EXPECT_TRUE(app.wait_for_error([](auto const& line) {
        return contains(line, "🪟 HUD positioned at (770, 904)");
    })) << "a 1920 × 1080 screen puts the HUD at (770, 904)";
    app.send("hide-hud");
    EXPECT_TRUE(wait_until([&] { return !is_mapped(*hud); }));

    // Starting the program again while it runs reopens the hidden main window.
    {
        AppProcess second(TESSARYN_E2E_HOST_BINARY, environment("info"));
        EXPECT_EQ(second.wait_for_exit(10s), 0);
    }
    EXPECT_TRUE(wait_until([&] { return is_mapped(*main); }));
    app.send("close main");
    EXPECT_TRUE(wait_until([&] { return !is_mapped(*main); }));
    app.send("tray show_window");
    EXPECT_TRUE(wait_until([&] { return is_mapped(*main); }));

    app.send("tray quit");
    EXPECT_EQ(app.wait_for_exit(10s), 0);
    EXPECT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Quit requested from tray"); }, 1s));
}

namespace {

// The centre of a window on the screen.
std::pair<int, int> centre_of(XWindow const& window)
{
    auto info = command_output("xwininfo -id " + window.id);
    std::smatch x, y;
    std::regex_search(info, x, std::regex("Absolute upper-left X:\\s+(-?\\d+)"));
    std::regex_search(info, y, std::regex("Absolute upper-left Y:\\s+(-?\\d+)"));
    return { std::stoi(x[1]) + window.width / 2, std::stoi(y[1]) + window.height / 2 };
}

}

TEST_F(AppTest, TheHudTakesNoFocusOnAClickAndRefusesToClose)
{
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info,tessaryn_shell::window=debug"));
    ASSERT_TRUE(app.wait_for_error(is_started_line));
    auto main = wait_for_window("Tessaryn", [](auto const& window) { return is_mapped(window); });
    ASSERT_TRUE(main);
    // The application in front, whose window the paste goes to.
    activate_window(main->id);
    ASSERT_TRUE(wait_until([&] { return active_window_id() == main->id && holds_focus(main->id); }));

    app.send("show-hud");
    auto hud = wait_for_window("Tessaryn HUD",
        [](auto const& window) { return is_mapped(window) && window.width == 380 && window.height == 76; });
    ASSERT_TRUE(hud);
    auto [x, y] = centre_of(*hud);
    click_at(x, y);
    // Give the window manager time to act on the click as it would.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(active_window_id(), main->id) << "the click activated the HUD";
    EXPECT_FALSE(holds_focus(hud->id));
    EXPECT_TRUE(holds_focus(main->id));

    request_close_from_window_manager(hud->id);
    send_delete_window(hud->id);
    EXPECT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Refused to close window hud"); }));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(find_window("Tessaryn HUD")) << "the HUD was closed";
    EXPECT_TRUE(is_mapped(*hud)) << "a close request is refused, not turned into a hide";

    // The next recording's hide and show find it again.
    app.send("hide-hud");
    EXPECT_TRUE(wait_until([&] { return !is_mapped(*hud); }));
    app.send("show-hud");
    EXPECT_TRUE(wait_until([&] { return is_mapped(*hud); }));
    EXPECT_EQ(active_window_id(), main->id) << "showing the HUD takes no focus either";
    for (auto const& line : app.error_lines())
        EXPECT_FALSE(contains(line, "HUD window NOT FOUND")) << line;

    app.send("tray quit");
    EXPECT_EQ(app.wait_for_exit(10s), 0);
}

namespace {

// A restarted program is no child of the test's: the test adopts it as a subreaper.
class RestartTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (!IsSkipped()) {
            ASSERT_TRUE(become_child_subreaper());
        }
    }
    void TearDown() override
    {
        // What the first process left (its relaunch watcher, its web processes) came to
        // the test when it ended: stop and reap it before giving up the role.
        {
            StrayProcessGuard everything(0);
        }
        (void)prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
};

// The main thread's blocked and ignored signals.
std::string signal_state(int pid)
{
    return "blocked " + status_field(pid, "SigBlk") + ", ignored " + status_field(pid, "SigIgn");
}

// Both pages' start-up reports, from `from` on.
bool wait_for_page_checks(AppProcess& app, size_t from)
{
    std::set<std::string> views;
    while (views.size() < 2) {
        auto report = wait_for_report(
            app, [&](json const& payload) { return payload.contains("checks") && !views.contains(payload["view"]); },
            from);
        if (!report)
            return false;
        EXPECT_EQ((*report)["checks"]["version"], (json { { "ok", true }, { "value", "0.5.1" } }));
        views.insert((*report)["view"]);
    }
    return true;
}

}

TEST_F(RestartTest, RestartFromAPageBringsTheSameProgramBackAsANewProcess)
{
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info"));
    // Destroyed before `app`: whatever a failed check leaves running (the first process, its
    // relaunch watcher, the new process) is stopped by its PID, so that `app`'s readers see
    // their streams end.
    StrayProcessGuard guard(app.pid());
    ASSERT_TRUE(app.wait_for_error(is_started_line));
    ASSERT_TRUE(wait_for_page_checks(app, 0));
    ASSERT_TRUE(expect_started_windows());

    // The page-side hook runs what the core asks for and reports the answer.
    app.send(R"(emit e2e-invoke {"view":"main","cmd":"plugin:app|version","args":{}})");
    auto answer = wait_for_report(app, [](json const& payload) { return payload.contains("invoked"); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer,
        (json { { "view", "main" }, { "invoked", "plugin:app|version" }, { "ok", true }, { "value", "0.5.1" } }));

    auto const executable = std::filesystem::canonical(TESSARYN_E2E_HOST_BINARY).string();
    auto const output_from = app.output_count();
    auto const error_from = app.error_count();
    auto const first_streams = shared_streams_of(app.pid());
    auto const first_signals = signal_state(app.pid());
    app.send(R"(emit e2e-invoke {"view":"main","cmd":"plugin:process|restart","args":{}})");
    // The process plugin ends the first process with code 0.
    ASSERT_EQ(app.wait_for_exit(20s), 0);
    EXPECT_TRUE(app.wait_for_error(
        [&](auto const& line) { return contains(line, "restarting " + executable); }, 1s, error_from));

    // The new process shares the first one's standard streams and announces itself there.
    auto announced = app.wait_for_output([](auto const& line) { return line.starts_with("PID "); }, 30s, output_from);
    ASSERT_TRUE(announced) << "the program did not come back";
    int const pid = std::stoi(announced->substr(4));
    EXPECT_NE(pid, app.pid());
    EXPECT_EQ(executable_of(pid), executable);
    EXPECT_EQ(arguments_of(pid), std::vector<std::string> { TESSARYN_E2E_HOST_BINARY });
    // Its parent had ended when it started, so it came to the test as an orphan.
    auto info = process_info(pid);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->parent, getpid());

    ASSERT_TRUE(app.wait_for_error(is_started_line, 30s, error_from)) << "the new process did not finish its start-up";
    expect_setup_lines(app.error_lines(error_from));
    auto main = expect_started_windows();
    ASSERT_TRUE(main);
    EXPECT_TRUE(contains(properties(*main), fmt::format("_NET_WM_PID(CARDINAL) = {}", pid))) << properties(*main);
    EXPECT_TRUE(wait_for_page_checks(app, output_from));
    // It holds none of the first process's sockets and pipes (its standard streams aside),
    // and its signal mask and ignored signals are those the first one had.
    std::vector<std::string> inherited;
    std::ranges::set_intersection(first_streams, shared_streams_of(pid), std::back_inserter(inherited));
    EXPECT_TRUE(inherited.empty()) << fmt::format("{}", fmt::join(inherited, ", "));
    EXPECT_EQ(signal_state(pid), first_signals);

    // The control channel reaches the new process: its "Quit Tessaryn" ends it with 0.
    app.send("tray quit");
    EXPECT_EQ(wait_for_child_exit(pid, 10s), 0);
    EXPECT_TRUE(app.wait_for_error(
        [](auto const& line) { return contains(line, "Quit requested from tray"); }, 1s, error_from));
    // Nothing of either process is left running (their web processes end with them); the
    // tray manager is the test's own.
    EXPECT_TRUE(wait_until([this] {
        for (auto const& process : descendants_of(getpid())) {
            if (process.state != 'Z' && process.pid != m_tray_host->pid())
                return false;
        }
        return true;
    }));
}
