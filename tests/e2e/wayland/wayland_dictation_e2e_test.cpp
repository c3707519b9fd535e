// The program in a Wayland session: sway on its headless backend, a PulseAudio virtual
// microphone, a GTK text field running natively on Wayland, the loopback speech-API
// fake, and a sway key binding that runs `tessaryn --toggle`. Run under scripts/test-env
// with dbus, sway, pulse and paste-target (scripts/test.d/57-wayland-e2e.sh).
#include "app_process.hpp"

#include "core/settings/config.hpp"
#include "support/fake_speech_api.hpp"
#include "text_helpers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace tessaryn::e2e {
namespace {

    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    using nlohmann::json;

    constexpr char const* TRANSCRIPT = "Hello from the speech fake.";

    void run(std::string const& command)
    {
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::string quoted(std::string const& text)
    {
        return "'" + text + "'";
    }

    std::optional<json> focused_node(json const& node)
    {
        if (node.value("focused", false))
            return node;
        for (auto const* list : { "nodes", "floating_nodes" }) {
            for (auto const& child : node.value(list, json::array())) {
                if (auto found = focused_node(child))
                    return found;
            }
        }
        return std::nullopt;
    }

    void collect_app_ids(json const& node, std::vector<std::string>& ids)
    {
        if (node.contains("app_id") && node["app_id"].is_string())
            ids.push_back(node["app_id"]);
        for (auto const* list : { "nodes", "floating_nodes" }) {
            for (auto const& child : node.value(list, json::array()))
                collect_app_ids(child, ids);
        }
    }

    json sway_tree()
    {
        return json::parse(command_output("swaymsg -t get_tree"), nullptr, false);
    }

    // The app_id of every window in sway's tree (layer surfaces are not in it).
    std::vector<std::string> app_ids()
    {
        std::vector<std::string> ids;
        collect_app_ids(sway_tree(), ids);
        return ids;
    }

    std::string focused_app_id()
    {
        auto node = focused_node(sway_tree());
        return node && node->contains("app_id") && (*node)["app_id"].is_string() ? (*node)["app_id"].get<std::string>()
                                                                                 : "";
    }

    bool wait_for(std::function<bool()> const& test, std::chrono::milliseconds timeout = 15s)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (test())
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return test();
    }

    // The program with its settings folder, the speech fake and the test portal.
    class DesktopDictation : public ::testing::Test {
    protected:
        void prepare()
        {
            m_home = fs::temp_directory_path() / ("tessaryn-wayland-e2e-" + std::to_string(::getpid()));
            fs::remove_all(m_home);
            fs::create_directories(m_home / "config" / "tessaryn");
            write_config({});
            m_speech = m_home / "speech.wav";
            run("espeak-ng -s 150 -w " + quoted(m_speech.string())
                + " 'Hello, this is a dictation test of two seconds.'");
            m_speech_api.reply_text(std::string(" ") + TRANSCRIPT + " ");
        }

        void TearDown() override
        {
            m_app.reset();
            m_portal.reset();
            m_keyboard.reset();
            if (!m_home.empty() && !HasFailure())
                fs::remove_all(m_home);
        }

        void write_config(HotkeyConfig hotkey)
        {
            Config config;
            config.default_mode = "raw";
            config.has_completed_onboarding = true;
            config.hotkey = std::move(hotkey);
            std::ofstream(m_home / "config" / "tessaryn" / "config.json") << config.serialize();
        }

        void start_portal(std::string const& mode)
        {
            m_portal = std::make_unique<AppProcess>(TEST_PORTAL,
                std::vector<std::string> {
                    "TEST_PORTAL_RECORD=" + (m_home / "portal.jsonl").string(), "TEST_PORTAL_MODE=" + mode });
            ASSERT_TRUE(m_portal->wait_for_output([](auto const& line) { return line == "READY"; }));
        }

        std::vector<json> portal_calls() const
        {
            std::vector<json> calls;
            std::ifstream in(m_home / "portal.jsonl");
            for (std::string line; std::getline(in, line);)
                calls.push_back(json::parse(line));
            return calls;
        }

        void start_program(std::vector<std::string> environment = {})
        {
            for (auto variable : { "HOME=" + m_home.string(), "XDG_CONFIG_HOME=" + (m_home / "config").string(),
                     "XDG_DATA_HOME=" + (m_home / "data").string(), std::string("OPENAI_API_KEY=sk-e2e"),
                     "TESSARYN_OPENAI_BASE_URL=" + m_speech_api.origin(), std::string("TESSARYN_LOG=info"),
                     std::string("TESSARYN_LOG_STYLE=never") })
                environment.push_back(variable);
            m_app = std::make_unique<AppProcess>(TESSARYN_APP_BINARY, environment);
            ASSERT_TRUE(m_app->wait_for_error([](auto const& line) { return contains(line, "Tessaryn started"); }));
        }

        std::optional<std::string> wait_for_log(std::string const& part, size_t from)
        {
            return m_app->wait_for_error([&](auto const& line) { return contains(line, part); }, 20s, from);
        }

        fs::path m_home;
        fs::path m_speech;
        test_support::FakeSpeechApi m_speech_api;
        std::unique_ptr<AppProcess> m_app;
        std::unique_ptr<AppProcess> m_keyboard;
        std::unique_ptr<AppProcess> m_portal;
    };

    class WaylandDictation : public DesktopDictation {
    protected:
        // The HUD page draws a cyan outline: on a screenshot, such pixels fill the HUD's
        // place, 380 × 76 centred 100 above the bottom of the 1280 × 800 output.
        // A shown window appears once its page has painted, a frame or two after the show.
        void expect_hud_drawn_bottom_centre()
        {
            auto shot = m_home / "recording.png";
            if (std::string(TESSARYN_PAGES).ends_with("placeholder-dist")) {
                run("grim " + quoted(shot.string()));
                GTEST_LOG_(INFO) << "the pages are not built: the HUD's drawing is not checked";
                return;
            }
            auto cyan_in = [&](std::string const& geometry) {
                auto pixels = command_output("convert " + quoted(shot.string()) + " -crop " + geometry + " txt:-");
                std::regex colour("\\((\\d+),(\\d+),(\\d+)");
                int count = 0;
                for (std::sregex_iterator it(pixels.begin(), pixels.end(), colour), end; it != end; ++it) {
                    int r = std::stoi((*it)[1]), g = std::stoi((*it)[2]), b = std::stoi((*it)[3]);
                    count += r < 100 && g > 150 && b > 200 ? 1 : 0;
                }
                return count;
            };
            int outline = 0;
            for (int i = 0; i < 30 && outline <= 200; ++i) {
                run("grim " + quoted(shot.string()));
                outline = cyan_in("380x76+450+624");
            }
            EXPECT_GT(outline, 200) << "no HUD outline where the HUD belongs (" << shot << ")";
            EXPECT_EQ(cyan_in("380x20+450+705"), 0) << "cyan below the HUD (" << shot << ")";
        }

        void SetUp() override
        {
            if (env("WAYLAND_DISPLAY").empty() || env("SWAYSOCK").empty() || env("PULSE_SERVER").empty()
                || env("PASTE_TARGET_TEXT").empty())
                GTEST_SKIP() << "needs scripts/test-env with dbus, sway, pulse and paste-target";
            prepare();
            // What a physical keyboard is to a desktop: the seat keeps a keyboard while the
            // key presses' own virtual keyboards come and go.
            m_keyboard = std::make_unique<AppProcess>(WAYLAND_KEYBOARD, std::vector<std::string> {});
        }

        // The key the test binds to `tessaryn --toggle` in sway, pressed through the
        // compositor's virtual keyboard.
        static void press_bound_key() { run("wtype -M alt t -m alt"); }
    };

    TEST_F(WaylandDictation, ABoundKeyDictatesIntoTheFocusedWaylandWindow)
    {
        start_program();
        auto layers = m_app->wait_for_error([](auto const& line) { return contains(line, "Desktop session: "); }, 1s);
        ASSERT_TRUE(layers);
        EXPECT_TRUE(contains(*layers,
            "Desktop session: wayland; trigger: portal GlobalShortcuts, else none, tessaryn --toggle; paste keystroke: "
            "virtual keyboard; "
            "clipboard: data-control (wl-copy); front app: foreign-toplevel; HUD: layer-shell overlay"))
            << *layers;

        // The program's main window took the focus at start; the user goes back to the field.
        ASSERT_TRUE(wait_for([] { return app_ids().size() == 2; })) << "the main window did not map";
        run("swaymsg -q '[app_id=\"paste-target\"] focus'");
        ASSERT_TRUE(wait_for([] { return focused_app_id() == "paste-target"; }));
        run("swaymsg -q " + quoted("bindsym Mod1+t exec \"" + std::string(TESSARYN_APP_BINARY) + "\" --toggle"));

        auto before = m_app->error_count();
        press_bound_key();
        ASSERT_TRUE(wait_for_log("▶ Recording STARTED", before));
        ASSERT_TRUE(wait_for_log("🪟 HUD show() succeeded", before));
        // The HUD is an overlay surface, not a window of the tree, and takes no focus.
        auto windows = app_ids();
        EXPECT_EQ(std::count(windows.begin(), windows.end(), "tessaryn"), 1) << "only the main window is a toplevel";
        EXPECT_EQ(focused_app_id(), "paste-target");
        expect_hud_drawn_bottom_centre();

        EXPECT_TRUE(wait_for_log("🎯 Captured target app: paste-target", before));
        // The user looks at another window meanwhile; the paste brings the field back.
        run("swaymsg -q '[app_id=\"tessaryn\"] focus'");
        ASSERT_TRUE(wait_for([] { return focused_app_id() == "tessaryn"; }));

        run("paplay -d " + (env("PULSE_SINK_NAME").empty() ? std::string("dictation") : env("PULSE_SINK_NAME")) + " "
            + quoted(m_speech.string()));
        auto stop = m_app->error_count();
        press_bound_key();
        ASSERT_TRUE(wait_for_log("■ Recording STOPPED", stop));
        EXPECT_TRUE(wait_for([] { return read_file(env("PASTE_TARGET_TEXT")) == TRANSCRIPT; }))
            << "pasted: '" << read_file(env("PASTE_TARGET_TEXT")) << "'";
        EXPECT_TRUE(wait_for_log("🎯 Reactivated target app: paste-target", stop));
        EXPECT_TRUE(wait_for_log("✅ Paste complete", stop));
        EXPECT_EQ(focused_app_id(), "paste-target");
        EXPECT_EQ(command_output("wl-paste --no-newline"), TRANSCRIPT) << "the text stays on the clipboard";
    }

    HotkeyConfig ctrl_shift_r()
    {
        return { HotkeyConfig::Combo { { ComboModifier::Ctrl, ComboModifier::Shift }, "r" } };
    }

    TEST_F(WaylandDictation, TheSavedCombinationIsBoundThroughThePortalAndItsActivationToggles)
    {
        write_config(ctrl_shift_r());
        start_portal("answer");
        start_program();
        ASSERT_TRUE(wait_for_log("🎹 Global shortcuts bound through the desktop portal", 0));

        auto calls = portal_calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0]["method"], "CreateSession");
        EXPECT_EQ(calls[1]["method"], "BindShortcuts");
        json const expected = json::parse(R"([["CTRL+SHIFT+r",
            {"description": "Start or stop a dictation", "preferred_trigger": "CTRL+SHIFT+r"}]])");
        EXPECT_EQ(calls[1]["shortcuts"], expected);
        // Offered at the session's creation too (KDE holds them only then), in a session whose
        // name the desktop's shortcut settings show.
        EXPECT_EQ(calls[0]["options"]["shortcuts"], expected);
        EXPECT_EQ(calls[0]["options"]["session_handle_token"], "Tessaryn");

        auto before = m_app->error_count();
        ASSERT_EQ(::kill(m_portal->pid(), SIGUSR1), 0);
        ASSERT_TRUE(wait_for_log("▶ Recording STARTED", before));
        // Activated presses, Deactivated releases: one toggle for the pair.
        std::this_thread::sleep_for(300ms);
        for (auto const& line : m_app->error_lines(before + 1))
            EXPECT_FALSE(contains(line, "Recording STOPPED")) << line;
    }

    // At login the program may start before the portal: the binding waits for it.
    TEST_F(WaylandDictation, TheCombinationIsBoundThroughAPortalThatStartsAfterTheProgram)
    {
        write_config(ctrl_shift_r());
        start_program();
        std::this_thread::sleep_for(1s);
        start_portal("answer");
        EXPECT_TRUE(wait_for_log("🎹 Global shortcuts bound through the desktop portal", 0));
        for (auto const& line : m_app->error_lines())
            EXPECT_FALSE(contains(line, "Global shortcuts through the desktop portal:")) << line;
    }

    TEST_F(WaylandDictation, APortalThatRefusesOrNeverAnswersGivesOneWarningAndTheNextLayer)
    {
        struct Case {
            char const* mode;
            char const* reason;
        };
        for (auto const& c : { Case { "refuse", "CreateSession was refused (response 2)" },
                 Case { "silent", "CreateSession got no answer within 2000 ms" },
                 // A success that lists no shortcut bound none.
                 Case { "bind-none", "BindShortcuts answered without CTRL+SHIFT+r" } }) {
            SCOPED_TRACE(c.mode);
            fs::remove(m_home / "portal.jsonl");
            write_config(ctrl_shift_r());
            start_portal(c.mode);
            start_program();
            std::string warning = std::string("🎹 Global shortcuts through the desktop portal: ") + c.reason
                + "; bind tessaryn --toggle to a key instead";
            ASSERT_TRUE(wait_for_log(warning, 0));
            // The toggle command still reaches the program.
            auto before = m_app->error_count();
            run(std::string("'") + TESSARYN_APP_BINARY + "' --toggle");
            ASSERT_TRUE(wait_for_log("▶ Recording STARTED", before));
            int warnings = 0;
            for (auto const& line : m_app->error_lines()) {
                warnings += contains(line, "Global shortcuts through the desktop portal") ? 1 : 0;
                EXPECT_FALSE(contains(line, "bound through the desktop portal")) << line;
            }
            EXPECT_EQ(warnings, 1);
            m_app.reset();
            m_portal.reset();
        }
    }

    // A Wayland session on a compositor that offers none of the protocols the program uses
    // (the session says it is Wayland, no compositor answers, GTK runs on XWayland): the
    // paste keystroke goes through the portal's remote desktop session.
    class PortalRemoteDesktop : public DesktopDictation {
    protected:
        void SetUp() override
        {
            if (env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty() || env("PULSE_SERVER").empty()
                || env("DBUS_SESSION_BUS_ADDRESS").empty() || env("PASTE_TARGET_TEXT").empty())
                GTEST_SKIP() << "needs scripts/test-env with dbus, x11, pulse and paste-target (and no compositor)";
            prepare();
        }

        void start_bare_wayland_session() { start_program({ "XDG_SESSION_TYPE=wayland" }); }

        // One dictation through `tessaryn --toggle` into the paste target (our main window,
        // which took the focus at start, gets no paste); true once the paste step has
        // logged `outcome`.
        bool dictate(std::string const& outcome)
        {
            run("xdotool search --class PasteTarget windowactivate --sync");
            auto before = m_app->error_count();
            run(std::string("'") + TESSARYN_APP_BINARY + "' --toggle");
            if (!wait_for_log("▶ Recording STARTED", before))
                return false;
            run("paplay -d " + (env("PULSE_SINK_NAME").empty() ? std::string("dictation") : env("PULSE_SINK_NAME"))
                + " " + quoted(m_speech.string()));
            std::this_thread::sleep_for(300ms);
            run(std::string("'") + TESSARYN_APP_BINARY + "' --toggle");
            return wait_for_log(outcome, before).has_value();
        }

        std::vector<json> calls_of(std::string const& method) const
        {
            std::vector<json> found;
            for (auto const& call : portal_calls()) {
                if (call.value("method", "") == method)
                    found.push_back(call);
            }
            return found;
        }

        fs::path token_file() const { return m_home / "config" / "tessaryn" / "remote-desktop-token"; }
    };

    TEST_F(PortalRemoteDesktop, ThePasteIsCtrlVOnTheSessionAndThePermissionIsRestoredNextTime)
    {
        start_portal("answer");
        start_bare_wayland_session();
        auto layers = m_app->wait_for_error([](auto const& line) { return contains(line, "Desktop session: "); }, 1s);
        ASSERT_TRUE(layers);
        EXPECT_TRUE(contains(*layers,
            "Desktop session: wayland; trigger: portal GlobalShortcuts, else XWayland key grab and monitor (X11 "
            "windows "
            "only), tessaryn --toggle; paste keystroke: portal RemoteDesktop, else none (text stays on the clipboard); "
            "clipboard: GTK; front app: none; HUD: undecorated window"))
            << *layers;
        ASSERT_TRUE(wait_for_log("Paste keystroke through the desktop portal's remote desktop session", 0));
        EXPECT_TRUE(wait_for_log("🎹 The hotkey is heard only while an X11 window is in front; bind `tessaryn "
                                 "--toggle` to a key in the desktop's keyboard settings",
            0));
        auto selected = calls_of("RemoteDesktop.SelectDevices");
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected[0]["options"]["types"], 1) << "a keyboard";
        EXPECT_EQ(selected[0]["options"]["persist_mode"], 2);
        EXPECT_FALSE(selected[0]["options"].contains("restore_token"));
        EXPECT_EQ(read_file(token_file()), "token-1\n");

        ASSERT_TRUE(dictate("✅ Paste complete"));
        // No program may know which modifiers the user holds: each is released first.
        std::vector<std::pair<int, int>> keys;
        for (auto const& call : calls_of("RemoteDesktop.NotifyKeyboardKeysym"))
            keys.emplace_back(call["keysym"], call["state"]);
        ASSERT_GE(keys.size(), 4u);
        std::vector<std::pair<int, int>> const ctrl_v { { 0xffe3, 1 }, { 'v', 1 }, { 'v', 0 }, { 0xffe3, 0 } };
        EXPECT_EQ(std::vector(keys.end() - 4, keys.end()), ctrl_v);
        for (auto const& [keysym, state] : std::vector(keys.begin(), keys.end() - 4))
            EXPECT_EQ(state, 0) << "key symbol " << keysym << " pressed before the chord";
        for (int shift_alt_altgr : { 0xffe1, 0xffe2, 0xffe9, 0xffea, 0xfe03 })
            EXPECT_NE(std::find(keys.begin(), keys.end(), std::pair { shift_alt_altgr, 0 }), keys.end())
                << "key symbol " << shift_alt_altgr << " not released";

        // The next start restores the permission instead of asking.
        m_app.reset();
        start_bare_wayland_session();
        ASSERT_TRUE(wait_for_log("Paste keystroke through the desktop portal's remote desktop session", 0));
        selected = calls_of("RemoteDesktop.SelectDevices");
        ASSERT_EQ(selected.size(), 2u);
        EXPECT_EQ(selected[1]["options"]["restore_token"], "token-1");
    }

    // Before, the first call failed with NameHasNoOwner and no dictation of the session was pasted.
    TEST_F(PortalRemoteDesktop, APortalThatStartsAfterTheProgramIsWaitedFor)
    {
        start_bare_wayland_session();
        std::this_thread::sleep_for(1s);
        start_portal("answer");
        ASSERT_TRUE(wait_for_log("Paste keystroke through the desktop portal's remote desktop session", 0));
        ASSERT_TRUE(dictate("✅ Paste complete"));
        for (auto const& line : m_app->error_lines())
            EXPECT_FALSE(contains(line, "Remote desktop through the desktop portal")) << line;
    }

    TEST_F(PortalRemoteDesktop, ARejectedTokenIsAskedAgainOnce)
    {
        fs::create_directories(token_file().parent_path());
        std::ofstream(token_file()) << "stale\n";
        start_portal("reject-token");
        start_bare_wayland_session();
        ASSERT_TRUE(wait_for_log("Paste keystroke through the desktop portal's remote desktop session", 0));
        auto selected = calls_of("RemoteDesktop.SelectDevices");
        ASSERT_EQ(selected.size(), 2u);
        EXPECT_EQ(selected[0]["options"]["restore_token"], "stale");
        EXPECT_FALSE(selected[1]["options"].contains("restore_token"));
        EXPECT_EQ(read_file(token_file()), "token-1\n");
        for (auto const& line : m_app->error_lines())
            EXPECT_FALSE(contains(line, "Remote desktop through the desktop portal")) << line;
    }

    TEST_F(PortalRemoteDesktop, WithoutASessionThePasteFallsBackToTheClipboard)
    {
        start_portal("refuse");
        start_bare_wayland_session();
        ASSERT_TRUE(wait_for_log("Remote desktop through the desktop portal: CreateSession was refused (response 2); "
                                 "asked for again when a dictation begins",
            0));
        ASSERT_EQ(calls_of("RemoteDesktop.CreateSession").size(), 1u);
        ASSERT_TRUE(dictate("Auto-paste failed — text is in clipboard, user can paste manually"));
        EXPECT_TRUE(calls_of("RemoteDesktop.NotifyKeyboardKeysym").empty());
        // The dictation asked again, and the paste once more after the refusal.
        EXPECT_GE(calls_of("RemoteDesktop.CreateSession").size(), 2u);
        for (auto const& line : m_app->error_lines())
            EXPECT_FALSE(contains(line, "✅ Paste complete")) << line;
    }

}
}
