#include "core/dictation/hud.hpp"

#include "base/log/log.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::LIB;

    constexpr double HUD_WIDTH = 380;
    constexpr double HUD_HEIGHT = 76;
    constexpr double HUD_CORNER_RADIUS = 16.0;
    constexpr double HUD_BORDER_WIDTH = 1.5;
    constexpr shell::Color HUD_BORDER_COLOR { 0.0, 212.0 / 255.0, 1.0, 1.0 };

    void style_subview(shell::NativeView& subview)
    {
        auto name = subview.class_name();
        if (!name)
            return;
        log::info(TARGET, "🪟 HUD contentView subview class: {}", *name);
        if (name->find("WebView") == std::string::npos && name->find("WKWeb") == std::string::npos)
            return;
        log::info(TARGET, "🪟 Found WKWebView — disabling native drawing + rounding its layer");
        subview.set_bool_for_key("drawsBackground", false);
        if (auto* layer = subview.layer()) {
            layer->set_opaque(false);
            layer->set_corner_radius(HUD_CORNER_RADIUS);
            layer->set_masks_to_bounds(true);
        }
    }

    void style_content_view(shell::NativeWindow& native)
    {
        auto* content = native.content_view();
        if (!content)
            return;
        content->set_wants_layer(true);
        auto* layer = content->layer();
        if (!layer)
            return;
        for (auto* subview : content->subviews()) {
            if (subview)
                style_subview(*subview);
        }
        layer->set_corner_radius(HUD_CORNER_RADIUS);
        layer->set_masks_to_bounds(true);
        if (!native.create_device_rgb_color_space())
            return;
        layer->set_background_color(shell::TRANSPARENT_COLOR);
        layer->set_border_color(HUD_BORDER_COLOR);
        layer->set_border_width(HUD_BORDER_WIDTH);
    }

    bool contains(shell::Monitor const& monitor, shell::PhysicalPosition cursor)
    {
        return monitor.position.x <= cursor.x && cursor.x < monitor.position.x + monitor.size.width
            && monitor.position.y <= cursor.y && cursor.y < monitor.position.y + monitor.size.height;
    }

}

void style_hud_window(shell::AppHandle& app)
{
    auto hud = app.get_window("hud");
    if (!hud)
        return;

    auto background = hud->set_background_color(shell::TRANSPARENT_COLOR);
    if (background)
        background = hud->set_webview_background_color(shell::TRANSPARENT_COLOR);
    if (background)
        log::info(TARGET, "🪟 HUD webview background set to transparent (CALayer draws fill)");
    else
        log::warn(TARGET, "Failed to set HUD webview transparent: {}", background.error().message());

    if (auto cleared = hud->clear_vibrancy(); cleared)
        log::info(TARGET, "🪟 HUD vibrancy cleared");
    else
        log::warn(TARGET, "Failed to clear HUD vibrancy: {}", cleared.error().message());

    auto* native = hud->native();
    if (!native) {
        log::warn(TARGET, "Failed to make NSWindow truly transparent: {}", "ns_window returned null");
        return;
    }
    native->set_opaque(false);
    native->set_has_shadow(false);
    native->set_window_background_color(shell::TRANSPARENT_COLOR);
    style_content_view(*native);
    log::info(TARGET, "🪟 NSWindow backing layer set to transparent");
}

Result<void> position_hud(shell::Window& hud, shell::AppHandle& app)
{
    TRY_ASSIGN(cursor, app.cursor_position());
    TRY_ASSIGN(monitors, app.available_monitors());
    if (monitors.empty())
        return fail("No monitor available");

    auto const* chosen = &monitors.front();
    for (auto const& monitor : monitors) {
        if (contains(monitor, cursor)) {
            chosen = &monitor;
            break;
        }
    }
    double scale = chosen->scale_factor;
    double width = chosen->size.width / scale;
    double height = chosen->size.height / scale;
    double x = chosen->position.x / scale;
    double y = chosen->position.y / scale;
    double left = (width - HUD_WIDTH) * 0.5 + x;
    double top = height + y - HUD_HEIGHT - HUD_BOTTOM_GAP;

    TRY(hud.set_position({ left, top }));
    log::info(TARGET,
        "🪟 HUD positioned at ({:.0f}, {:.0f}) — monitor origin ({}, {}), size {}x{} logical, scale {}", left, top,
        static_cast<int32_t>(chosen->position.x), static_cast<int32_t>(chosen->position.y),
        static_cast<uint32_t>(width), static_cast<uint32_t>(height), scale);
    return {};
}

void show_hud(shell::AppHandle& app)
{
    auto hud = app.get_window("hud");
    if (!hud) {
        log::warn(log::target::HOTKEY,
            "🪟 HUD window NOT FOUND — check that the application context declares a window labelled \"hud\"");
        return;
    }
    if (auto placed = position_hud(*hud, app); !placed)
        log::warn(log::target::HOTKEY, "🪟 HUD positioning failed: {}", placed.error().message());
    log::info(log::target::HOTKEY, "🪟 HUD window found, calling show()...");
    if (auto shown = hud->show(); shown)
        log::info(log::target::HOTKEY, "🪟 HUD show() succeeded");
    else
        log::warn(log::target::HOTKEY, "🪟 HUD show() failed: {}", shown.error().message());
}

void hide_hud(shell::AppHandle& app)
{
    auto hud = app.get_window("hud");
    if (!hud)
        return;
    if (auto hidden = hud->hide(); hidden)
        log::info(log::target::HOTKEY, "🪟 HUD hide() succeeded");
    else
        log::warn(log::target::HOTKEY, "🪟 HUD hide() failed: {}", hidden.error().message());
}

}
