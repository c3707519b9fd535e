#pragma once

// The window-system objects of a window as records: every call on the native window, its
// content view, the subviews and their layers is kept in order, for the HUD styling.

#include "shell/native_window.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::test_support {

// Every call on the native layer as one line, e.g. "window.set_opaque(false)".
class RecordingNativeWindow final : public shell::NativeWindow {
public:
    struct View;
    RecordingNativeWindow();
    ~RecordingNativeWindow() override;

    void set_opaque(bool opaque) override;
    void set_has_shadow(bool shadow) override;
    void set_window_background_color(shell::Color color) override;
    shell::NativeView* content_view() override;
    bool create_device_rgb_color_space() override;

    std::vector<std::string> calls;
    bool has_content_view { true };
    bool content_has_layer { true };
    bool color_space_available { true };
    // Class names of the content view's children; none for a child whose name is unknown.
    std::vector<std::optional<std::string>> subview_classes { "GtkLabel", "WebKitWebView" };

private:
    std::unique_ptr<View> m_content;
};

}
