#pragma once

// A window-system object the core styles directly, in the shape the HUD's styling needs:
// a window with a content view, views with class names and layers, layers with corner
// radius, masking, background and border. The GTK shell maps views to widgets (class
// names are GType names such as "GtkBox" and "WebKitWebView") and layers to CSS.
// No GTK here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::shell {

// Device RGB with alpha, each channel in [0, 1].
struct Color {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 0 };

    bool operator==(Color const&) const = default;
};

inline constexpr Color TRANSPARENT_COLOR { 0, 0, 0, 0 };

class NativeLayer {
public:
    virtual ~NativeLayer() = default;
    virtual void set_opaque(bool opaque) = 0;
    virtual void set_corner_radius(double radius) = 0;
    virtual void set_masks_to_bounds(bool masks) = 0;
    virtual void set_background_color(Color color) = 0;
    virtual void set_border_color(Color color) = 0;
    virtual void set_border_width(double width) = 0;
};

class NativeView {
public:
    virtual ~NativeView() = default;
    // None when the view's class cannot be named.
    [[nodiscard]] virtual std::optional<std::string> class_name() const = 0;
    virtual void set_wants_layer(bool wants) = 0;
    // Null until a layer was asked for.
    [[nodiscard]] virtual NativeLayer* layer() = 0;
    [[nodiscard]] virtual std::vector<NativeView*> subviews() = 0;
    // Key-value switches of a view; the web view knows "drawsBackground".
    virtual void set_bool_for_key(std::string_view key, bool value) = 0;
};

class NativeWindow {
public:
    virtual ~NativeWindow() = default;
    virtual void set_opaque(bool opaque) = 0;
    virtual void set_has_shadow(bool shadow) = 0;
    virtual void set_window_background_color(Color color) = 0;
    // Null when the window has no content view.
    [[nodiscard]] virtual NativeView* content_view() = 0;
    // False when colours cannot be made for this window's screen.
    [[nodiscard]] virtual bool create_device_rgb_color_space() = 0;
};

}
