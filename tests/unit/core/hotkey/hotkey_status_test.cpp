#include "core/commands/command_table.hpp"
#include "core/hotkey/hotkey_commands.hpp"
#include "core/hotkey/hotkey_install.hpp"
#include "core/hotkey/hotkey_status.hpp"
#include "core/services/platform_services.hpp"
#include "core/state/state.hpp"

#include "support/fake_key_monitor.hpp"
#include "support/inline_app.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

namespace tessaryn {
namespace {

    using platform::KeyReach;
    using platform::Readiness;

    HotkeyConfig const RIGHT_ALT {};
    HotkeyConfig const CTRL_SHIFT_R { HotkeyConfig::Combo { { ComboModifier::Ctrl, ComboModifier::Shift }, "R" } };

    TEST(HotkeyStatus, TheKeyIsNamedOnlyWhereItIsHeardElseWhatToDo)
    {
        struct Case {
            HotkeyConfig hotkey;
            KeyReach reach;
            char const* tooltip;
            Readiness row;
        };
        Case const cases[] = {
            { RIGHT_ALT, KeyReach::AllWindows, "Tessaryn · Right Alt to dictate", Readiness::Ready },
            { CTRL_SHIFT_R, KeyReach::AllWindows, "Tessaryn · Ctrl+Shift+R to dictate", Readiness::Ready },
            { CTRL_SHIFT_R, KeyReach::Asking, "Tessaryn · Asking the desktop for Ctrl+Shift+R…", Readiness::Limited },
            { CTRL_SHIFT_R, KeyReach::NoKeyAssigned,
                "Tessaryn · Assign the key in System Settings → Shortcuts → Tessaryn, or bind tessaryn --toggle to a "
                "key in the desktop's keyboard settings.",
                Readiness::Missing },
            { RIGHT_ALT, KeyReach::X11WindowsOnly,
                "Tessaryn · Right Alt is heard only while an X11 window is in front: bind tessaryn --toggle to a key "
                "in the desktop's keyboard settings.",
                Readiness::Missing },
            { RIGHT_ALT, KeyReach::Nowhere,
                "Tessaryn · Right Alt is not heard here: bind tessaryn --toggle to a key in the desktop's keyboard "
                "settings, or pick a key combination in Settings.",
                Readiness::Missing },
            { CTRL_SHIFT_R, KeyReach::Nowhere,
                "Tessaryn · Ctrl+Shift+R is not heard here: pick another combination in Settings, or bind tessaryn "
                "--toggle to a key in the desktop's keyboard settings.",
                Readiness::Missing },
        };
        for (auto const& c : cases) {
            auto status = hotkey_status_for(c.hotkey, c.reach);
            SCOPED_TRACE(c.tooltip);
            EXPECT_EQ(hotkey_tooltip(status), c.tooltip);
            auto row = hotkey_readiness(status);
            EXPECT_EQ(row.state, c.row);
            // Unless heard, the row's fix is what to do and the page shows no key to press.
            EXPECT_EQ(row.fix.empty(), c.row == Readiness::Ready);
            auto json = hotkey_status_json(status);
            EXPECT_EQ(json["advice"].get<std::string>().empty(), c.reach == KeyReach::AllWindows);
        }
        EXPECT_EQ(hotkey_status_json(hotkey_status_for(RIGHT_ALT, KeyReach::AllWindows)).dump(),
            R"({"state":"heard","label":"Right Alt","advice":""})");
        EXPECT_EQ(hotkey_status_json(hotkey_status_for(CTRL_SHIFT_R, KeyReach::Asking))["state"], "asking");
        EXPECT_EQ(hotkey_status_json(hotkey_status_for(CTRL_SHIFT_R, KeyReach::Nowhere))["state"], "not_heard");
    }

    class PublishHotkeyStatusTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            services->key_monitor = monitors;
            app.managed_state().manage(services);
            app.managed_state().manage(state);
            app.managed_state().manage(board);
        }

        [[nodiscard]] std::vector<nlohmann::json> published() const { return app.payloads("hotkey-status-changed"); }

        test_support::TempSettingsHome home;
        headless::HeadlessApp app { test_support::INLINE_APP };
        std::shared_ptr<test_support::FakeKeyMonitor> monitors { std::make_shared<test_support::FakeKeyMonitor>() };
        std::shared_ptr<PlatformServices> services { std::make_shared<PlatformServices>() };
        std::shared_ptr<AppState> state { std::make_shared<AppState>() };
        std::shared_ptr<HotkeyStatusBoard> board { std::make_shared<HotkeyStatusBoard>() };
    };

    TEST_F(PublishHotkeyStatusTest, AChangeIsPublishedOnceToThePagesTheTooltipAndTheReadinessRow)
    {
        // The default Right Alt, with no monitor installed yet.
        watch_hotkey_status(app);
        ASSERT_EQ(published().size(), 1u);
        EXPECT_EQ(published()[0]["state"], "not_heard");
        EXPECT_EQ(hotkey_readiness_probe(board)().state, Readiness::Missing);

        install_saved_hotkey(app, RIGHT_ALT);
        publish_hotkey_status(app);
        publish_hotkey_status(app);
        ASSERT_EQ(published().size(), 2u) << "the same status twice is published once";
        EXPECT_EQ(published()[1]["state"], "heard");
        EXPECT_EQ(app.tray()->tooltip(), "Tessaryn · Right Alt to dictate");
        EXPECT_EQ(hotkey_readiness_probe(board)().state, Readiness::Ready);

        // XWayland: the monitor hears only X11 windows.
        monitors->keys_reach = KeyReach::X11WindowsOnly;
        publish_hotkey_status(app);
        ASSERT_EQ(published().size(), 3u);
        EXPECT_EQ(published()[2]["state"], "not_heard");
        EXPECT_NE(app.tray()->tooltip().find("bind tessaryn --toggle"), std::string::npos) << app.tray()->tooltip();
    }

    TEST_F(PublishHotkeyStatusTest, ACombinationFollowsWhatTheDesktopAnswersLater)
    {
        Config config;
        config.hotkey = CTRL_SHIFT_R;
        home.write_config(config.serialize());
        app.shortcuts().set_reach(KeyReach::Asking);
        install_saved_hotkey(app, CTRL_SHIFT_R);
        watch_hotkey_status(app);
        ASSERT_EQ(published().size(), 1u);
        EXPECT_EQ(published()[0]["state"], "asking");

        app.shortcuts().set_reach(KeyReach::NoKeyAssigned);
        ASSERT_EQ(published().size(), 2u);
        EXPECT_EQ(published()[1]["state"], "not_heard");
        EXPECT_EQ(published()[1]["advice"],
            "Assign the key in System Settings → Shortcuts → Tessaryn, or bind tessaryn --toggle to a key in the "
            "desktop's keyboard settings.");

        app.shortcuts().set_reach(KeyReach::AllWindows);
        ASSERT_EQ(published().size(), 3u);
        EXPECT_EQ(app.tray()->tooltip(), "Tessaryn · Ctrl+Shift+R to dictate");

        CommandTable table;
        register_hotkey_commands(table);
        auto const* entry = table.find("get_hotkey_status");
        ASSERT_NE(entry, nullptr);
        auto answer = entry->body(app, nlohmann::json::object());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->dump(), R"({"state":"heard","label":"Ctrl+Shift+R","advice":""})");
    }

}
}
