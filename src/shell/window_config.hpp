#pragma once

// The record a window is created from, one field per property of the application
// context's window table. Sizes and positions are logical points; an empty optional is a
// property that is not set (the shell's default applies). No GTK here.

#include <optional>
#include <string>

namespace tessaryn::shell {

enum class TitleBarStyle {
    Visible,
    Transparent,
    Overlay,
};

enum class ScrollBarStyle {
    Default,
    FluentOverlay,
};

enum class Theme {
    Light,
    Dark,
};

struct WindowConfig {
    std::string label;
    bool create { true };
    std::string url;
    std::optional<std::string> user_agent;
    bool drag_drop_enabled { true };
    bool center { false };
    std::optional<double> x;
    std::optional<double> y;
    double width { 800 };
    double height { 600 };
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<bool> prevent_overflow;
    bool resizable { true };
    bool maximizable { true };
    bool minimizable { true };
    bool closable { true };
    std::string title;
    bool fullscreen { false };
    bool focus { true };
    bool focusable { true };
    bool transparent { false };
    bool maximized { false };
    bool visible { true };
    bool decorations { true };
    bool always_on_bottom { false };
    bool always_on_top { false };
    bool visible_on_all_workspaces { false };
    bool content_protected { false };
    bool skip_taskbar { false };
    std::optional<std::string> window_classname;
    std::optional<Theme> theme;
    TitleBarStyle title_bar_style { TitleBarStyle::Visible };
    std::optional<std::pair<double, double>> traffic_light_position;
    bool hidden_title { false };
    bool accept_first_mouse { false };
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow { true };
    std::optional<std::string> window_effects;
    bool incognito { false };
    std::optional<std::string> parent;
    std::optional<std::string> proxy_url;
    bool zoom_hotkeys_enabled { false };
    bool browser_extensions_enabled { false };
    bool use_https_scheme { false };
    std::optional<bool> devtools;
    std::optional<std::string> background_color;
    std::optional<bool> background_throttling;
    bool javascript_disabled { false };
    bool allow_link_preview { true };
    bool disable_input_accessory_view { false };
    std::optional<std::string> data_directory;
    std::optional<std::string> data_store_identifier;
    ScrollBarStyle scroll_bar_style { ScrollBarStyle::Default };
    std::optional<std::string> activity_name;
    std::optional<std::string> created_by_activity_name;
    std::optional<std::string> requested_by_scene_identifier;
    bool general_autofill_enabled { true };
};

}
