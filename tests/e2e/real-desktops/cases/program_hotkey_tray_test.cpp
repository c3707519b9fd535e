// The program itself (its end-to-end host: the real program with test pages) on real
// desktops: KDE's shortcut portal and kglobalaccel under KWin, and xfce4-panel started
// after it on X11.
#include "app_process.hpp"
#include "desktop_drivers.hpp"
#include "e2e_helpers.hpp"
#include "real_desktop_env.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaryn::e2e::desktop {
namespace {

    using namespace std::chrono_literals;
    using nlohmann::json;

    std::function<bool(std::string const&)> has(std::string text)
    {
        return [text = std::move(text)](std::string const& line) { return contains(line, text); };
    }

    // A run's environment whose saved hotkey is a combination.
    std::vector<std::string> environment_with_combo(std::vector<std::string> const& modifiers, std::string const& key)
    {
        auto variables = environment("info");
        json config = { { "openai_api_key", "" }, { "anthropic_api_key", "" }, { "default_mode", "raw" },
            { "has_completed_onboarding", true },
            { "hotkey", { { "kind", "combo" }, { "modifiers", modifiers }, { "key", key } } },
            { "use_local_whisper", false }, { "use_managed_cloud", false }, { "mc_access_token", "" },
            { "mc_refresh_token", "" }, { "mc_expires_at", 0 }, { "mc_email", "" },
            { "custom_dictionary", json::array() }, { "dictionary_fuzzy_disabled", false } };
        auto folder = settings_folder(variables);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "config.json") << config.dump(2);
        return variables;
    }

    // The status the program last told its pages, from the host's EVENT lines.
    std::optional<json> hotkey_status_told(AppProcess& app, std::string const& state, size_t from = 0)
    {
        auto line = app.wait_for_output(
            [&](auto const& text) {
                if (!text.starts_with("EVENT hotkey-status-changed "))
                    return false;
                auto payload = json::parse(text.substr(28), nullptr, false);
                return payload.is_object() && payload.value("state", "") == state;
            },
            10s, from);
        if (!line)
            return std::nullopt;
        return json::parse(line->substr(28));
    }

    // The active keys kglobalaccel holds for an action of the program's shortcut group.
    std::optional<json> kglobalaccel_keys(std::string const& action)
    {
        auto components = kglobalaccel_components();
        if (!components)
            return std::nullopt;
        for (auto const& component : *components) {
            if (component.value("component", "") != "Tessaryn")
                continue;
            for (auto const& entry : component["actions"]) {
                if (entry.value("action", "") == action)
                    return entry["keys"];
            }
        }
        return std::nullopt;
    }

    class KwinProgramHotkey : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!in_kwin())
                GTEST_SKIP() << "needs scripts/test-env -c dbus,kwin (scripts/test.d/60-real-desktops.sh)";
        }
    };

    // Meta+D is KWin's own "Peek at Desktop": kglobalaccel holds the program's shortcut with
    // that default and no active key, while the portal's answers still name Meta+D.
    TEST_F(KwinProgramHotkey, AShortcutKWinHoldsWithoutAKeyIsNotCalledBoundAndThePagesSayWhatToDo)
    {
        AppProcess app(TESSARYN_E2E_HOST_BINARY, environment_with_combo({ "cmd" }, "D"));
        ASSERT_TRUE(app.wait_for_error(has("Tessaryn started")));
        EXPECT_TRUE(app.wait_for_error(has("🎹 The desktop holds the shortcut LOGO+d without a key: assign the key in "
                                           "System Settings → Shortcuts → Tessaryn"),
            15s));
        auto told = hotkey_status_told(app, "not_heard");
        ASSERT_TRUE(told);
        EXPECT_EQ((*told)["advice"],
            "Assign the key in System Settings → Shortcuts → Tessaryn, or bind tessaryn --toggle to a key in the "
            "desktop's keyboard settings.");
        EXPECT_EQ(kglobalaccel_keys("LOGO+d"), json::array()) << "what KWin's own service holds";
        for (auto const& line : app.error_lines())
            EXPECT_FALSE(contains(line, "bound through the desktop portal")) << line;

        // The user assigns a key in System Settings (here: through kglobalaccel, as the
        // settings module does): the program hears it from then on.
        auto from = app.output_count();
        auto assigned = run_program("gdbus",
            { "call", "--session", "--dest", "org.kde.kglobalaccel", "--object-path", "/kglobalaccel", "--method",
                "org.kde.KGlobalAccel.setForeignShortcut",
                "['Tessaryn', 'LOGO+d', 'Tessaryn', 'Start or stop a "
                "dictation']",
                // Ctrl+Alt+Shift+F12, which KWin leaves free.
                "[" + std::to_string(0x04000000 | 0x08000000 | 0x02000000 | 0x01000039) + "]" });
        ASSERT_EQ(assigned.status, 0) << assigned.output;
        EXPECT_TRUE(hotkey_status_told(app, "heard", from));
        EXPECT_TRUE(app.wait_for_error(has("🎹 Global shortcuts bound through the desktop portal"), 10s));
    }

    TEST_F(KwinProgramHotkey, AShortcutWithAKeyIsHeardAndItsPressToggles)
    {
        if (std::string(KWIN_FAKE_INPUT).empty())
            GTEST_SKIP() << "kwin-fake-input was not built (plasma-wayland-protocols was missing at configure time)";
        AppProcess app(TESSARYN_E2E_HOST_BINARY, environment_with_combo({ "ctrl", "shift" }, "K"));
        ASSERT_TRUE(app.wait_for_error(has("Tessaryn started")));
        ASSERT_TRUE(app.wait_for_error(has("🎹 Global shortcuts bound through the desktop portal"), 15s));
        EXPECT_TRUE(hotkey_status_told(app, "heard"));
        EXPECT_FALSE(kglobalaccel_keys("CTRL+SHIFT+k").value_or(json::array()).empty());

        auto from = app.error_count();
        ASSERT_TRUE(kwin_fake_input(
            { "Control_L", "down", "Shift_L", "down", "k", "tap", "Shift_L", "up", "Control_L", "up" }));
        EXPECT_TRUE(app.wait_for_error(has("▶ Recording STARTED"), 10s, from));
    }

    class X11ProgramTray : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!in_x11() || env("DBUS_SESSION_BUS_ADDRESS").empty())
                GTEST_SKIP() << "needs scripts/test-env -c dbus,x11 (scripts/test.d/60-real-desktops.sh)";
        }
    };

    // The usual order at login: the program's autostart before the panel.
    TEST_F(X11ProgramTray, XfcePanelStartedAfterTheProgramShowsItsIcon)
    {
        AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info"));
        ASSERT_TRUE(app.wait_for_error(has("Tessaryn started")));
        ASSERT_TRUE(app.wait_for_error(has("No tray icon is shown yet"), 1s));

        TrayHost panel("xfce4-panel");
        ASSERT_TRUE(panel.ready());
        // xfce4-panel is both a StatusNotifierWatcher and an XEmbed tray: the first to come gets the icon.
        auto shown = app.wait_for_error(has("came after the start"), 15s);
        ASSERT_TRUE(shown);
        if (contains(*shown, "StatusNotifierItem"))
            EXPECT_TRUE(wait_until(10s, [&] {
                return contains(status_notifier_items(), "org.kde.StatusNotifierItem-" + std::to_string(app.pid()));
            })) << status_notifier_items();
        else
            EXPECT_TRUE(contains(*shown, "Tray: XEmbed icon, docked in the tray manager")) << *shown;

        // With a tray shown, closing main hides it instead of quitting.
        app.send("close main");
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(app.running());
        app.send("tray quit");
        EXPECT_EQ(app.wait_for_exit(10s), 0);
    }

}
}
