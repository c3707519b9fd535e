#include "app/startup.hpp"
#include "support/inline_app.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;

namespace {

struct CloseCase {
    char const* name;
    bool with_tray;
    char const* window;
    bool prevented;
    bool still_visible;
    std::optional<int> exit_code;
};

}

class CloseRequest : public testing::TestWithParam<CloseCase> { };

// Hiding main is only safe when a tray icon can bring it back; without one the close quits.
TEST_P(CloseRequest, OfMainHidesItWithATrayAndQuitsWithoutOne)
{
    auto const& param = GetParam();
    auto options = test_support::INLINE_APP;
    if (!param.with_tray)
        options.tray = std::nullopt;
    headless::HeadlessApp app { options };
    auto window = app.get_window(param.window);
    ASSERT_TRUE(window);

    shell::WindowEvent event(shell::WindowEvent::Kind::CloseRequested);
    app::handle_window_event(app, *window, event);

    EXPECT_EQ(event.close_prevented(), param.prevented);
    EXPECT_EQ(window->is_visible().value_or(false), param.still_visible);
    EXPECT_EQ(app.exit_code(), param.exit_code);
}

INSTANTIATE_TEST_SUITE_P(Windows, CloseRequest,
    testing::Values(CloseCase { "main_with_tray_hides", true, "main", true, false, std::nullopt },
        CloseCase { "main_without_tray_quits_with_zero", false, "main", true, true, 0 }),
    [](auto const& info) { return std::string(info.param.name); });
