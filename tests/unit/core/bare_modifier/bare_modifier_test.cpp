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

    constexpr uint64_t RIGHT_OPTION = MODIFIER_OPTION | MODIFIER_RIGHT_OPTION_DEVICE;
    constexpr uint64_t LEFT_OPTION = MODIFIER_OPTION | MODIFIER_LEFT_OPTION_DEVICE;
    constexpr uint64_t BOTH_OPTIONS = RIGHT_OPTION | LEFT_OPTION;
    constexpr uint64_t SHIFT = MODIFIER_SHIFT | MODIFIER_LEFT_SHIFT_DEVICE;

    // One flags-changed event at a time on the fake clock, and the toggles counted so far.
    struct Step {
        int at_ms;
        uint16_t key_code;
        uint64_t flags;
        int toggles_after;
    };

    struct Case {
        char const* name;
        BareModifierKey key;
        std::vector<Step> steps;
    };

    class FlagsChangedTest : public ::testing::TestWithParam<Case> { };

    TEST_P(FlagsChangedTest, TogglesOnDebouncedDownEdgesOfItsKeyOnly)
    {
        milliseconds now { 0 };
        int toggles = 0;
        BareModifierHandlerContext context(
            GetParam().key, [&] { return now; }, [&] { ++toggles; });
        for (auto const& step : GetParam().steps) {
            now = milliseconds(step.at_ms);
            FlagsChangedEvent event { step.key_code, step.flags };
            on_modifier_flags_changed(context, &event);
            EXPECT_EQ(toggles, step.toggles_after) << "after the event at " << step.at_ms << " ms";
        }
    }

    INSTANTIATE_TEST_SUITE_P(Cases, FlagsChangedTest,
        ::testing::Values(
            Case { "RightOptionWithShiftHeld", BareModifierKey::RightOption,
                { { 0, KEY_CODE_LEFT_SHIFT, SHIFT, 0 }, { 10, KEY_CODE_RIGHT_OPTION, SHIFT | RIGHT_OPTION, 1 } } },
            // Shift's own events carry flags without Option; they must not clear was_down, or
            // the repeated Right Option state at 400 ms would count as a new edge.
            Case { "OtherKeysLeaveTheStateAlone", BareModifierKey::RightOption,
                { { 0, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 1 }, { 300, KEY_CODE_LEFT_SHIFT, SHIFT, 1 },
                    { 350, KEY_CODE_LEFT_SHIFT, 0, 1 }, { 400, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 1 } } },
            Case { "ReleaseOnlyRearms", BareModifierKey::RightOption,
                { { 0, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 1 }, { 300, KEY_CODE_RIGHT_OPTION, 0, 1 },
                    { 600, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 2 }, { 900, KEY_CODE_RIGHT_OPTION, 0, 2 } } },
            Case { "RightReleasedWhileLeftHeldIsARelease", BareModifierKey::RightOption,
                { { 0, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 1 }, { 100, KEY_CODE_LEFT_OPTION, BOTH_OPTIONS, 1 },
                    { 300, KEY_CODE_RIGHT_OPTION, LEFT_OPTION, 1 }, { 600, KEY_CODE_RIGHT_OPTION, BOTH_OPTIONS, 2 } } },
            Case { "LeftOptionIgnoresRightOption", BareModifierKey::LeftOption,
                { { 0, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 0 }, { 300, KEY_CODE_LEFT_OPTION, BOTH_OPTIONS, 1 } } },
            Case { "LeftOptionNeedsItsDeviceBit", BareModifierKey::LeftOption,
                { { 0, KEY_CODE_LEFT_OPTION, RIGHT_OPTION, 0 }, { 300, KEY_CODE_LEFT_OPTION, LEFT_OPTION, 1 } } },
            // The distance is measured from the last accepted edge (0 ms), not the ignored one.
            Case { "DebounceFromTheLastAcceptedEdge", BareModifierKey::RightOption,
                { { 0, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 1 }, { 50, KEY_CODE_RIGHT_OPTION, 0, 1 },
                    { 100, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 1 }, { 150, KEY_CODE_RIGHT_OPTION, 0, 1 },
                    { 260, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 2 } } },
            Case { "ExactlyTheDebounceTriggers", BareModifierKey::RightOption,
                { { 0, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 1 }, { 100, KEY_CODE_RIGHT_OPTION, 0, 1 },
                    { 249, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 1 }, { 249, KEY_CODE_RIGHT_OPTION, 0, 1 },
                    { 250, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 2 } } },
            Case { "ClockGoingBackwardsIsIgnored", BareModifierKey::RightOption,
                { { 1000, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 1 }, { 1100, KEY_CODE_RIGHT_OPTION, 0, 1 },
                    { 500, KEY_CODE_RIGHT_OPTION, RIGHT_OPTION, 1 } } },
            Case { "CapsLockTogglesWhenTheFlagBecomesSet", BareModifierKey::CapsLock,
                { { 0, KEY_CODE_CAPS_LOCK, MODIFIER_CAPS_LOCK, 1 }, { 300, KEY_CODE_CAPS_LOCK, 0, 1 },
                    { 600, KEY_CODE_CAPS_LOCK, MODIFIER_CAPS_LOCK, 2 } } },
            Case { "FnUsesTheFunctionFlag", BareModifierKey::Fn,
                { { 0, KEY_CODE_FUNCTION, MODIFIER_OPTION, 0 }, { 300, KEY_CODE_FUNCTION, MODIFIER_FUNCTION, 1 } } }),
        [](auto const& info) { return std::string(info.param.name); });

    TEST(FlagsChanged, NullEventIsIgnored)
    {
        int toggles = 0;
        BareModifierHandlerContext context(
            BareModifierKey::RightOption, [] { return milliseconds(0); }, [&] { ++toggles; });
        on_modifier_flags_changed(context, nullptr);
        EXPECT_EQ(toggles, 0);
        EXPECT_FALSE(context.state.was_down);
    }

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
                app, key, [this] { return now; }, [this] { ++toggles; });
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
        monitors->send(KEY_CODE_RIGHT_OPTION, RIGHT_OPTION);
        monitors->send(KEY_CODE_RIGHT_OPTION, 0);
        EXPECT_EQ(toggles, 1);

        // 100 ms later the old monitor would still debounce; the fresh one starts empty.
        now = milliseconds(100);
        store_bare_modifier_monitor(*state, install(BareModifierKey::RightOption));
        EXPECT_EQ(monitors->installed(), 1u);
        monitors->send(KEY_CODE_RIGHT_OPTION, RIGHT_OPTION);
        EXPECT_EQ(toggles, 2);
        EXPECT_TRUE(log.contains(
            "tessaryn_lib::bare_modifier", "🎹 Bare modifier monitor installed for RightOption (keyCode=61)"));

        remove_bare_modifier_monitor(*state);
        EXPECT_EQ(monitors->installed(), 0u);
        monitors->send(KEY_CODE_RIGHT_OPTION, 0);
        monitors->send(KEY_CODE_RIGHT_OPTION, RIGHT_OPTION);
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
            app, BareModifierKey::CapsLock, [this] { return now; }, [] {});
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error().message(),
            "NSEvent.addGlobalMonitorForEventsMatchingMask returned null — Accessibility permission may be missing");
    }

}
}
