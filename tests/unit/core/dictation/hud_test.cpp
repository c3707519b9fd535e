#include "base/log/log.hpp"
#include "core/dictation/hud.hpp"
#include "support/inline_app.hpp"
#include "support/recording_native_window.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;
using tessaryn::headless::WindowOperation;
using tessaryn::test_support::RecordingNativeWindow;

namespace {

struct HudFixture {
    HudFixture()
    {
        log::init("info", log::Style::Never);
        log::set_sink([this](log::Level level, std::string_view target, std::string_view message) {
            lines.push_back(fmt::format("{} {} {}", level == log::Level::Warn ? "W" : "I", target, message));
        });
    }
    ~HudFixture() { log::set_sink({}); }

    headless::HeadlessApp app { test_support::EMPTY_INLINE_APP };
    std::vector<std::string> lines;
};

shell::Monitor monitor(double x, double y, double width, double height, double scale)
{
    return shell::Monitor { "m", { x, y }, { width, height }, scale };
}

}

TEST(PositionHud, CentresOnTheMonitorHoldingThePointer)
{
    struct Case {
        char const* name;
        std::vector<shell::Monitor> monitors;
        shell::PhysicalPosition cursor;
        double left;
        double top;
        char const* line;
    };
    auto const retina = monitor(0, 0, 3024, 1964, 2.0);
    auto const second = monitor(3024, 0, 2560, 1440, 1.0);
    for (auto const& c : std::vector<Case> {
             { "retina", { retina }, { 100, 100 }, 566, 806,
                 "🪟 HUD positioned at (566, 806) — monitor origin (0, 0), size 1512x982 logical, scale 2" },
             { "full hd", { monitor(0, 0, 1920, 1080, 1.0) }, { 5, 5 }, 770, 904,
                 "🪟 HUD positioned at (770, 904) — monitor origin (0, 0), size 1920x1080 logical, scale 1" },
             { "second monitor", { retina, second }, { 4000, 700 }, 4114, 1264,
                 "🪟 HUD positioned at (4114, 1264) — monitor origin (3024, 0), size 2560x1440 logical, scale 1" },
             { "right edge is outside", { retina, second }, { 3024, 10 }, 4114, 1264, nullptr },
             { "bottom edge is outside", { second, retina }, { 10, 1964 }, 4114, 1264, nullptr },
             { "in a gap: the first", { second, retina }, { 100, 2000 }, 4114, 1264, nullptr },
             { "overlap: first that holds it", { monitor(0, 0, 1920, 1080, 1.0), retina }, { 10, 10 }, 770, 904,
                 nullptr },
             { "fractional scale", { monitor(0, 0, 2880, 1800, 1.5) }, { 1, 1 }, 770, 1024,
                 "🪟 HUD positioned at (770, 1024) — monitor origin (0, 0), size 1920x1200 logical, scale 1.5" },
         }) {
        HudFixture fixture;
        auto hud = fixture.app.add_window("hud", false);
        fixture.app.set_cursor_position(c.cursor);
        fixture.app.set_monitors(c.monitors);
        ASSERT_TRUE(position_hud(*hud, fixture.app)) << c.name;
        ASSERT_TRUE(hud->position()) << c.name;
        EXPECT_DOUBLE_EQ(hud->position()->x, c.left) << c.name;
        EXPECT_DOUBLE_EQ(hud->position()->y, c.top) << c.name;
        if (c.line) {
            EXPECT_EQ(fixture.lines.back(), std::string("I tessaryn_lib ") + c.line) << c.name;
        }
    }
}

TEST(ShowHud, PlacesAndShowsAndReportsFailures)
{
    HudFixture fixture;
    show_hud(fixture.app);
    ASSERT_EQ(fixture.lines.size(), 1u);
    EXPECT_TRUE(fixture.lines[0].starts_with("W tessaryn_lib::hotkey 🪟 HUD window NOT FOUND — "));

    auto hud = fixture.app.add_window("hud", false);
    fixture.lines.clear();
    show_hud(fixture.app);
    EXPECT_TRUE(*hud->is_visible());
    EXPECT_EQ(hud->focus_count(), 0);
    EXPECT_EQ(fixture.lines,
        (std::vector<std::string> { "W tessaryn_lib::hotkey 🪟 HUD positioning failed: No monitor available",
            "I tessaryn_lib::hotkey 🪟 HUD window found, calling show()...",
            "I tessaryn_lib::hotkey 🪟 HUD show() succeeded" }));

    fixture.lines.clear();
    fixture.app.set_cursor_position(std::unexpected(Error("pointer unreadable")));
    hud->set_failure(WindowOperation::Show, "window gone");
    show_hud(fixture.app);
    EXPECT_EQ(fixture.lines.front(), "W tessaryn_lib::hotkey 🪟 HUD positioning failed: pointer unreadable");
    EXPECT_EQ(fixture.lines.back(), "W tessaryn_lib::hotkey 🪟 HUD show() failed: window gone");

    // A visible HUD is moved and shown again without being hidden first.
    fixture.app.set_cursor_position(shell::PhysicalPosition { 1, 1 });
    fixture.app.set_monitors(std::vector { monitor(0, 0, 1920, 1080, 1.0) });
    hud->set_failure(WindowOperation::Show, std::nullopt);
    hud->clear_calls();
    show_hud(fixture.app);
    EXPECT_EQ(hud->calls(), (std::vector<std::string> { "set_position(770, 904)", "show" }));
}

TEST(HideHud, HidesOrSaysWhy)
{
    HudFixture fixture;
    hide_hud(fixture.app);
    EXPECT_TRUE(fixture.lines.empty());
    auto hud = fixture.app.add_window("hud", true);
    hide_hud(fixture.app);
    EXPECT_FALSE(*hud->is_visible());
    hud->set_failure(WindowOperation::Hide, "busy");
    hide_hud(fixture.app);
    EXPECT_EQ(fixture.lines,
        (std::vector<std::string> { "I tessaryn_lib::hotkey 🪟 HUD hide() succeeded",
            "W tessaryn_lib::hotkey 🪟 HUD hide() failed: busy" }));
}

TEST(StyleHudWindow, StylesWindowContentAndWebView)
{
    HudFixture fixture;
    style_hud_window(fixture.app);
    EXPECT_TRUE(fixture.lines.empty());

    auto hud = fixture.app.add_window("hud", false);
    auto native = std::make_shared<RecordingNativeWindow>();
    hud->set_native(native);
    style_hud_window(fixture.app);
    EXPECT_EQ(hud->calls(),
        (std::vector<std::string> {
            "set_background_color(rgba(0,0,0,0))", "set_webview_background_color(rgba(0,0,0,0))", "clear_vibrancy" }));
    EXPECT_EQ(native->calls,
        (std::vector<std::string> {
            "window.set_opaque(false)",
            "window.set_has_shadow(false)",
            "window.set_background_color(rgba(0,0,0,0))",
            "content.set_wants_layer(true)",
            "subview1.set_bool_for_key(drawsBackground, false)",
            "subview1.layer.set_opaque(false)",
            "subview1.layer.set_corner_radius(16)",
            "subview1.layer.set_masks_to_bounds(true)",
            "content.layer.set_corner_radius(16)",
            "content.layer.set_masks_to_bounds(true)",
            "create_device_rgb_color_space()",
            "content.layer.set_background_color(rgba(0,0,0,0))",
            "content.layer.set_border_color(rgba(0,0.8313725490196079,1,1))",
            "content.layer.set_border_width(1.5)",
        }));
    EXPECT_EQ(fixture.lines,
        (std::vector<std::string> {
            "I tessaryn_lib 🪟 HUD webview background set to transparent (CALayer draws fill)",
            "I tessaryn_lib 🪟 HUD vibrancy cleared",
            "I tessaryn_lib 🪟 HUD contentView subview class: GtkLabel",
            "I tessaryn_lib 🪟 HUD contentView subview class: WebKitWebView",
            "I tessaryn_lib 🪟 Found WKWebView — disabling native drawing + rounding its layer",
            "I tessaryn_lib 🪟 NSWindow backing layer set to transparent",
        }));
}

TEST(StyleHudWindow, EachFailingStepIsLoggedAndSkipped)
{
    HudFixture fixture;
    auto hud = fixture.app.add_window("hud", false);
    hud->set_failure(WindowOperation::Background, "no background");
    hud->set_failure(WindowOperation::Vibrancy, "no effect view");
    style_hud_window(fixture.app);
    EXPECT_EQ(hud->calls(), (std::vector<std::string> { "set_background_color(rgba(0,0,0,0))", "clear_vibrancy" }));
    EXPECT_EQ(fixture.lines,
        (std::vector<std::string> {
            "W tessaryn_lib Failed to set HUD webview transparent: no background",
            "W tessaryn_lib Failed to clear HUD vibrancy: no effect view",
            "W tessaryn_lib Failed to make NSWindow truly transparent: ns_window returned null",
        }));

    // No colour space: radius and masking only. A subview without a class name is skipped.
    HudFixture second;
    auto other = std::make_shared<RecordingNativeWindow>();
    other->color_space_available = false;
    other->subview_classes = { std::nullopt, "WKWebViewSubclass" };
    second.app.add_window("hud", false)->set_native(other);
    style_hud_window(second.app);
    auto const& calls = other->calls;
    EXPECT_EQ(calls.back(), "create_device_rgb_color_space()");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "subview1.layer.set_corner_radius(16)"), 1);
    EXPECT_EQ(second.lines.back(), "I tessaryn_lib 🪟 NSWindow backing layer set to transparent");

    // No content view: the final line is still logged.
    HudFixture third;
    auto bare = std::make_shared<RecordingNativeWindow>();
    bare->has_content_view = false;
    third.app.add_window("hud", false)->set_native(bare);
    style_hud_window(third.app);
    EXPECT_EQ(third.lines.back(), "I tessaryn_lib 🪟 NSWindow backing layer set to transparent");
}
