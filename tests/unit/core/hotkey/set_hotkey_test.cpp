#include "core/bare_modifier/bare_modifier.hpp"
#include "core/commands/command_table.hpp"
#include "core/hotkey/hotkey_commands.hpp"
#include "core/hotkey/hotkey_install.hpp"
#include "core/hotkey/hotkey_status.hpp"
#include "core/hotkey/set_hotkey.hpp"
#include "core/services/platform_services.hpp"

#include "core/state/state.hpp"
#include "support/captured_log.hpp"
#include "support/fake_key_monitor.hpp"
#include "support/inline_app.hpp"

#include <gtest/gtest.h>

namespace tessaryn {
namespace {

    using enum ComboModifier;

    HotkeyConfig bare(BareModifierKey key)
    {
        return HotkeyConfig { HotkeyConfig::BareModifier { key } };
    }
    HotkeyConfig combo(std::vector<ComboModifier> modifiers, std::string key)
    {
        return HotkeyConfig { HotkeyConfig::Combo { std::move(modifiers), std::move(key) } };
    }

    // The settings store as the command sees it: one saved hotkey; a save can fail with the
    // store's outermost message.
    class SetHotkeyTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            services->key_monitor = monitors;
            app.managed_state().manage(services);
            app.managed_state().manage(state);
            (void)app.tray()->set_tooltip("old tooltip");
            change.load_saved_hotkey = [this] { return saved; };
            change.save_hotkey = [this](HotkeyConfig const& hotkey) -> Result<void> {
                if (save_error)
                    return fail(*save_error);
                saved = hotkey;
                return {};
            };
            // What the program publishes, for the hotkey this test saved.
            change.publish_status = [this] {
                (void)app.tray()->set_tooltip(
                    hotkey_tooltip(hotkey_status_for(saved, installed_hotkey_reach(app, saved))));
            };
            change.install_bare_modifier = [this](BareModifierKey key) {
                return install_bare_modifier_monitor(monitors, key, system_monotonic_clock(), [] {});
            };
        }

        // Installs what is saved, as start-up would.
        void start_with(HotkeyConfig hotkey)
        {
            saved = std::move(hotkey);
            install_saved_hotkey(app, saved);
        }

        [[nodiscard]] bool has_monitor()
        {
            std::lock_guard lock(state->bare_modifier_monitor->mutex);
            return state->bare_modifier_monitor->value != nullptr;
        }

        test_support::CapturedLog log;
        headless::HeadlessApp app { test_support::INLINE_APP };
        std::shared_ptr<test_support::FakeKeyMonitor> monitors { std::make_shared<test_support::FakeKeyMonitor>() };
        std::shared_ptr<PlatformServices> services { std::make_shared<PlatformServices>() };
        std::shared_ptr<AppState> state { std::make_shared<AppState>() };
        HotkeyChangeServices change;
        HotkeyConfig saved;
        std::optional<std::string> save_error;
    };

    TEST_F(SetHotkeyTest, FromRightOptionToACombination)
    {
        start_with(bare(BareModifierKey::RightOption));
        ASSERT_EQ(monitors->installed(), 1u);

        ASSERT_TRUE(set_hotkey(app, combo({ Cmd, Shift }, "R"), change));
        EXPECT_EQ(monitors->installed(), 0u);
        EXPECT_FALSE(has_monitor());
        EXPECT_EQ(saved, combo({ Cmd, Shift }, "R"));
        EXPECT_TRUE(app.shortcuts().is_registered({ shell::SHORTCUT_SUPER | shell::SHORTCUT_SHIFT, "KeyR" }));
        EXPECT_TRUE(log.contains("tessaryn_lib", "🎹 Switched to combo hotkey: [Cmd, Shift] + R"));
        EXPECT_EQ(app.tray()->tooltip(), "Tessaryn · Super+Shift+R to dictate");
    }

    TEST_F(SetHotkeyTest, FromACombinationToFn)
    {
        start_with(combo({ Ctrl }, "space"));
        ASSERT_EQ(app.shortcuts().registered().size(), 1u);

        ASSERT_TRUE(set_hotkey(app, bare(BareModifierKey::Fn), change));
        EXPECT_TRUE(app.shortcuts().registered().empty());
        EXPECT_TRUE(log.contains("tessaryn_lib::hotkey", "🎹 Unregistered combo hotkey: [Ctrl] + space"));
        EXPECT_TRUE(
            log.contains("tessaryn_lib::bare_modifier", "🎹 Bare modifier monitor installed for Fn (keyCode=63)"));
        EXPECT_TRUE(log.contains("tessaryn_lib", "🎹 Switched to bare modifier hotkey: Fn"));
        EXPECT_TRUE(has_monitor());
        EXPECT_EQ(app.tray()->tooltip(), "Tessaryn · Fn to dictate");
    }

    TEST_F(SetHotkeyTest, TheSameBareKeyTwiceKeepsOneMonitor)
    {
        start_with(bare(BareModifierKey::CapsLock));
        ASSERT_TRUE(set_hotkey(app, bare(BareModifierKey::CapsLock), change));
        ASSERT_TRUE(set_hotkey(app, bare(BareModifierKey::CapsLock), change));
        EXPECT_EQ(monitors->installed(), 1u);
        EXPECT_TRUE(has_monitor());
    }

    TEST_F(SetHotkeyTest, FailuresLeaveNoHotkeyActive)
    {
        struct Case {
            char const* name;
            HotkeyConfig new_hotkey;
            bool monitor_available;
            std::optional<std::string> save_error;
            std::string rejection;
            bool saved_new;
            // The failure it wraps, kept as its cause.
            std::optional<std::string> cause;
        };
        std::vector<Case> const cases {
            { "key that names no key", combo({ Cmd }, "F5"), true, std::nullopt,
                "Failed to register combo hotkey: Invalid hotkey key: F5. Another app may already own this "
                "combination.",
                true, "Invalid hotkey key: F5" },
            { "no monitor from the system", bare(BareModifierKey::LeftOption), false, std::nullopt,
                "Could not install bare modifier monitor. Check Accessibility permission in System Settings.", true },
            { "settings folder not writable", combo({ Cmd }, "K"), true, "Failed to create config directory",
                "Failed to persist hotkey: Failed to create config directory", false,
                "Failed to create config directory" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            start_with(bare(BareModifierKey::RightOption));
            (void)app.tray()->set_tooltip("old tooltip");
            monitors->available = c.monitor_available;
            save_error = c.save_error;

            auto changed = set_hotkey(app, c.new_hotkey, change);
            ASSERT_FALSE(changed);
            EXPECT_EQ(changed.error().message(), c.rejection);
            if (c.cause) {
                ASSERT_NE(changed.error().cause(), nullptr);
                EXPECT_EQ(changed.error().cause()->message(), *c.cause);
            }
            EXPECT_EQ(saved == c.new_hotkey, c.saved_new);
            EXPECT_FALSE(has_monitor());
            EXPECT_EQ(monitors->installed(), 0u);
            EXPECT_TRUE(app.shortcuts().registered().empty());
            // No hotkey is heard now, and the tooltip says so instead of naming one.
            EXPECT_TRUE(app.tray()->tooltip().find(" is not heard here: ") != std::string::npos)
                << app.tray()->tooltip();
            monitors->available = true;
        }
    }

    TEST_F(SetHotkeyTest, ASavedCombinationThatWasNeverRegisteredIsWarnedAboutAndTheChangeGoesOn)
    {
        saved = combo({ Cmd }, "J");
        ASSERT_TRUE(set_hotkey(app, bare(BareModifierKey::RightOption), change));
        EXPECT_TRUE(log.contains("tessaryn_lib", "set_hotkey: failed to unregister old combo: HotKey not registered"));
        EXPECT_TRUE(has_monitor());
    }

    TEST_F(SetHotkeyTest, StartUpFailuresAreLoggedOnly)
    {
        monitors->available = false;
        start_with(bare(BareModifierKey::RightOption));
        EXPECT_TRUE(
            log.contains("tessaryn_lib", "🎹 Bare modifier install returned None; check Accessibility permission"));

        start_with(combo({ Shift, Cmd }, "F5"));
        EXPECT_TRUE(log.contains(
            "tessaryn_lib", "🎹 Failed to register combo hotkey ([Shift, Cmd] + F5): Invalid hotkey key: F5"));

        monitors->available = true;
        start_with(bare(BareModifierKey::LeftOption));
        EXPECT_TRUE(log.contains("tessaryn_lib", "🎹 Bare modifier hotkey active: LeftOption"));
    }

    TEST(SetHotkeyCommand, ArgumentsAreCheckedBeforeAnythingIsTornDown)
    {
        CommandTable table;
        register_hotkey_commands(table);
        auto const* entry = table.find("set_hotkey");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, CommandKind::Sync);

        headless::HeadlessApp app { test_support::INLINE_APP };
        auto services = std::make_shared<PlatformServices>();
        auto monitors = std::make_shared<test_support::FakeKeyMonitor>();
        services->key_monitor = monitors;
        app.managed_state().manage(services);
        auto state = std::make_shared<AppState>();
        app.managed_state().manage(state);
        install_saved_hotkey(app, HotkeyConfig {});
        ASSERT_EQ(monitors->installed(), 1u);

        struct Case {
            nlohmann::json args;
            std::string error;
        };
        std::vector<Case> const cases {
            { nlohmann::json::object(),
                "invalid args `newHotkey` for command `set_hotkey`: command set_hotkey missing required key "
                "newHotkey" },
            { { { "newHotkey", { { "kind", "combo" }, { "modifiers", { "cmd" } } } } },
                "invalid args `newHotkey` for command `set_hotkey`: missing field `key`" },
            { { { "newHotkey", { { "kind", "bare_modifier" }, { "key", "right_shift" } } } },
                "invalid args `newHotkey` for command `set_hotkey`: unknown variant `right_shift`, expected one of "
                "`right_option`, `left_option`, `fn` or `caps_lock`" },
            { { { "newHotkey", { { "kind", "combo" }, { "modifiers", { "meta" } }, { "key", "K" } } } },
                "invalid args `newHotkey` for command `set_hotkey`: unknown variant `meta`, expected one of `cmd`, "
                "`option`, `ctrl` or `shift`" },
            { { { "newHotkey", "right_option" } },
                "invalid args `newHotkey` for command `set_hotkey`: invalid type: string \"right_option\", expected "
                "internally tagged enum HotkeyConfig" },
        };
        for (auto const& c : cases) {
            auto result = entry->body(app, c.args);
            ASSERT_FALSE(result) << c.args.dump();
            EXPECT_EQ(result.error().message(), c.error);
        }
        EXPECT_EQ(monitors->installed(), 1u) << "a refused argument leaves the hotkey alone";
    }

}
}
