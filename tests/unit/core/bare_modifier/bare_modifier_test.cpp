#include "core/bare_modifier/bare_modifier.hpp"
#include "core/services/platform_services.hpp"
#include "core/state/state.hpp"

#include "support/captured_log.hpp"
#include "support/fake_key_monitor.hpp"
#include "support/inline_app.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tessaryn {
namespace {

    using namespace platform;
    using std::chrono::milliseconds;

    // Key events as the monitor reports them.
    KeyEvent press(WatchedKey key)
    {
        return { key, true, false, false };
    }
    KeyEvent release(WatchedKey key)
    {
        return { key, false, false, false };
    }
    // The key on a layout where it is AltGr (ISO_Level3_Shift).
    KeyEvent level3_press(WatchedKey key)
    {
        return { key, true, false, true };
    }
    KeyEvent level3_release(WatchedKey key)
    {
        return { key, false, false, true };
    }
    // A key that is not watched, going down.
    KeyEvent other_key()
    {
        return { std::nullopt, true, false, false };
    }
    KeyEvent caps_lock(bool pressed, bool lock_on)
    {
        return { WatchedKey::CapsLock, pressed, lock_on, false };
    }

    constexpr auto RIGHT = WatchedKey::RightAlt;
    constexpr auto LEFT = WatchedKey::LeftAlt;

    // One key event at a time on the fake clock, and the toggles counted so far.
    struct Step {
        int at_ms;
        KeyEvent event;
        int toggles_after;
    };

    struct Case {
        char const* name;
        BareModifierKey key;
        std::vector<Step> steps;
    };

    class BareModifierKeyTest : public ::testing::TestWithParam<Case> { };

    TEST_P(BareModifierKeyTest, TogglesOnAcceptedEdgesOfItsKeyOnly)
    {
        milliseconds now { 0 };
        int toggles = 0;
        BareModifierHandlerContext context(
            GetParam().key, [&] { return now; }, [&] { ++toggles; });
        for (auto const& step : GetParam().steps) {
            now = milliseconds(step.at_ms);
            on_bare_modifier_key(context, step.event);
            EXPECT_EQ(toggles, step.toggles_after) << "after the event at " << step.at_ms << " ms";
        }
    }

    INSTANTIATE_TEST_SUITE_P(Cases, BareModifierKeyTest,
        ::testing::Values(
            // The down edge, whatever else is held or pressed meanwhile.
            Case { "RightAltWithOtherKeysHeld", BareModifierKey::RightOption,
                { { 0, other_key(), 0 }, { 10, press(RIGHT), 1 }, { 20, other_key(), 1 },
                    { 300, release(RIGHT), 1 } } },
            Case { "ReleaseOnlyRearms", BareModifierKey::RightOption,
                { { 0, press(RIGHT), 1 }, { 300, release(RIGHT), 1 }, { 600, press(RIGHT), 2 },
                    { 900, release(RIGHT), 2 } } },
            Case { "LeftAltIgnoresRightAlt", BareModifierKey::LeftOption,
                { { 0, press(RIGHT), 0 }, { 100, press(LEFT), 1 }, { 300, release(RIGHT), 1 },
                    { 400, press(RIGHT), 1 } } },
            // The distance is measured from the last accepted edge (0 ms), not the ignored one.
            Case { "DebounceFromTheLastAcceptedEdge", BareModifierKey::RightOption,
                { { 0, press(RIGHT), 1 }, { 50, release(RIGHT), 1 }, { 100, press(RIGHT), 1 },
                    { 150, release(RIGHT), 1 }, { 260, press(RIGHT), 2 } } },
            Case { "ExactlyTheDebounceTriggers", BareModifierKey::RightOption,
                { { 0, press(RIGHT), 1 }, { 100, release(RIGHT), 1 }, { 249, press(RIGHT), 1 },
                    { 249, release(RIGHT), 1 }, { 250, press(RIGHT), 2 } } },
            Case { "ClockGoingBackwardsIsIgnored", BareModifierKey::RightOption,
                { { 1000, press(RIGHT), 1 }, { 1100, release(RIGHT), 1 }, { 500, press(RIGHT), 1 } } },
            // The lock going on toggles; going off only rearms.
            Case { "CapsLockTogglesWhenItsLockGoesOn", BareModifierKey::CapsLock,
                { { 0, caps_lock(true, true), 1 }, { 100, caps_lock(false, true), 1 },
                    { 300, caps_lock(true, false), 1 }, { 400, caps_lock(false, false), 1 },
                    { 600, caps_lock(true, true), 2 } } },
            Case {
                "FnIsItsOwnKey", BareModifierKey::Fn, { { 0, press(RIGHT), 0 }, { 300, press(WatchedKey::Fn), 1 } } },
            // AltGr layouts: only a lone tap counts, on its release.
            Case { "LevelThreeShiftTogglesOnALoneTapsRelease", BareModifierKey::RightOption,
                { { 0, level3_press(RIGHT), 0 }, { 80, level3_release(RIGHT), 1 }, { 400, level3_press(RIGHT), 1 },
                    { 480, level3_release(RIGHT), 2 } } },
            Case { "LevelThreeShiftWithAnotherKeyTypesAndDoesNotToggle", BareModifierKey::RightOption,
                { { 0, level3_press(RIGHT), 0 }, { 50, other_key(), 0 }, { 120, level3_release(RIGHT), 0 },
                    { 400, level3_press(RIGHT), 0 }, { 450, press(LEFT), 0 }, { 500, level3_release(RIGHT), 0 },
                    // The chord does not spoil the next lone tap.
                    { 800, level3_press(RIGHT), 0 }, { 880, level3_release(RIGHT), 1 } } },
            // A key held before the tap is no chord: nothing went down while AltGr was held.
            Case { "LevelThreeShiftAfterAnotherKeyWentDownIsStillALoneTap", BareModifierKey::RightOption,
                { { 0, other_key(), 0 }, { 10, level3_press(RIGHT), 0 }, { 90, level3_release(RIGHT), 1 } } },
            Case { "LoneTapsAreDebounced", BareModifierKey::RightOption,
                { { 0, level3_press(RIGHT), 0 }, { 50, level3_release(RIGHT), 1 }, { 100, level3_press(RIGHT), 1 },
                    { 150, level3_release(RIGHT), 1 }, { 300, level3_press(RIGHT), 1 },
                    { 350, level3_release(RIGHT), 2 } } },
            // A release with no press seen (the press went to one of our windows) is no tap.
            Case { "ALevelThreeReleaseWithoutItsPressIsNoTap", BareModifierKey::RightOption,
                { { 0, level3_release(RIGHT), 0 } } },
            // Caps Lock made AltGr (lv3:caps_switch) locks nothing: it taps like Right Alt.
            Case { "CapsLockAsLevelThreeShiftTaps", BareModifierKey::CapsLock,
                { { 0, { WatchedKey::CapsLock, true, false, true }, 0 },
                    { 80, { WatchedKey::CapsLock, false, false, true }, 1 } } }),
        [](auto const& info) { return std::string(info.param.name); });

    class BareModifierInstallTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            services->key_monitor = monitors;
            app.managed_state().manage(services);
            app.managed_state().manage(state);
        }

        // The monitor, or null when the install failed (its reason is checked where it matters).
        std::unique_ptr<BareModifierMonitor> install(BareModifierKey key)
        {
            auto installed = install_bare_modifier_monitor(
                services->key_monitor, key, [this] { return now; }, [this] { ++toggles; });
            return installed ? std::move(*installed) : nullptr;
        }

        headless::HeadlessApp app { test_support::INLINE_APP };
        std::shared_ptr<test_support::FakeKeyMonitor> monitors { std::make_shared<test_support::FakeKeyMonitor>() };
        std::shared_ptr<PlatformServices> services { std::make_shared<PlatformServices>() };
        std::shared_ptr<AppState> state { std::make_shared<AppState>() };
        milliseconds now { 0 };
        int toggles { 0 };
    };

    TEST_F(BareModifierInstallTest, ReinstallingReplacesTheMonitorAndResetsTheDebounce)
    {
        test_support::CapturedLog log;
        store_bare_modifier_monitor(*state, install(BareModifierKey::RightOption));
        monitors->tap(WatchedKey::RightAlt);
        EXPECT_EQ(toggles, 1);

        // 100 ms later the old monitor would still debounce; the fresh one starts empty.
        now = milliseconds(100);
        store_bare_modifier_monitor(*state, install(BareModifierKey::RightOption));
        EXPECT_EQ(monitors->installed(), 1u);
        monitors->send(press(RIGHT));
        EXPECT_EQ(toggles, 2);
        EXPECT_TRUE(log.contains(
            "tessaryn_lib::bare_modifier", "🎹 Bare modifier monitor installed for RightOption (keyCode=61)"));

        remove_bare_modifier_monitor(*state);
        EXPECT_EQ(monitors->installed(), 0u);
        monitors->tap(WatchedKey::RightAlt);
        EXPECT_EQ(toggles, 2);
    }

    TEST_F(BareModifierInstallTest, NoMonitorFromTheSystemGivesNone)
    {
        test_support::CapturedLog log;
        monitors->available = false;
        EXPECT_EQ(install(BareModifierKey::CapsLock), nullptr);
        EXPECT_TRUE(log.contains("tessaryn_lib::bare_modifier",
            "NSEvent.addGlobalMonitorForEventsMatchingMask returned null — Accessibility permission may be missing"));

        services->key_monitor = nullptr;
        EXPECT_EQ(install(BareModifierKey::CapsLock), nullptr);
    }

    TEST_F(BareModifierInstallTest, AFailedInstallGivesItsReasonToTheCaller)
    {
        monitors->available = false;
        auto installed = install_bare_modifier_monitor(
            monitors, BareModifierKey::CapsLock, [this] { return now; }, [] {});
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error().message(),
            "NSEvent.addGlobalMonitorForEventsMatchingMask returned null — Accessibility permission may be missing");
    }

}
}
