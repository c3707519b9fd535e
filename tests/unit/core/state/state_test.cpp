#include "core/state/state.hpp"
#include "headless/headless_app.hpp"

#include <gtest/gtest.h>

namespace tessaryn {
namespace {

    TEST(AppStateOperations, ModeStartsAsCleanTextAndKeepsAnyTextWritten)
    {
        AppState state;
        EXPECT_EQ(read_current_mode(*state.current_mode), "clean-text");
        for (std::string_view id : { "poetry-bars", "no-such-mode", "" }) {
            write_current_mode(*state.current_mode, id);
            EXPECT_EQ(read_current_mode(*state.current_mode), id);
        }
    }

    TEST(AppStateOperations, LookupFindsOnlyTheRegisteredState)
    {
        headless::HeadlessApp app { { .workers = 1 } };
        EXPECT_EQ(lookup_app_state(app), nullptr);
        auto missing = extract_app_state(app, "get_current_mode");
        ASSERT_FALSE(missing);
        EXPECT_NE(missing.error().message().find("`get_current_mode`"), std::string::npos);

        auto state = std::make_shared<AppState>();
        app.managed_state().manage(state);
        EXPECT_EQ(lookup_app_state(app), state);
        EXPECT_EQ(*extract_app_state(app, "get_current_mode"), state);
    }

    TEST(AppStateOperationsDeathTest, RequiringAMissingStateEndsTheProcess)
    {
        headless::HeadlessApp app { { .workers = 1 } };
        EXPECT_DEATH((void)require_app_state(app), "tessaryn_lib::state::AppState");
    }

}
}
