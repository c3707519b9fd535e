#include "support/recording_native_window.hpp"

#include <fmt/format.h>

namespace tessaryn::test_support {

namespace {

    std::string color_text(shell::Color color)
    {
        return fmt::format("rgba({},{},{},{})", color.red, color.green, color.blue, color.alpha);
    }

    class RecordingLayer final : public shell::NativeLayer {
    public:
        RecordingLayer(std::vector<std::string>& calls, std::string name)
            : m_calls(calls)
            , m_name(std::move(name))
        {
        }
        void set_opaque(bool opaque) override { log(fmt::format("set_opaque({})", opaque)); }
        void set_corner_radius(double radius) override { log(fmt::format("set_corner_radius({})", radius)); }
        void set_masks_to_bounds(bool masks) override { log(fmt::format("set_masks_to_bounds({})", masks)); }
        void set_background_color(shell::Color color) override
        {
            log("set_background_color(" + color_text(color) + ")");
        }
        void set_border_color(shell::Color color) override { log("set_border_color(" + color_text(color) + ")"); }
        void set_border_width(double width) override { log(fmt::format("set_border_width({})", width)); }

    private:
        void log(std::string call) { m_calls.push_back(m_name + "." + call); }
        std::vector<std::string>& m_calls;
        std::string m_name;
    };

}

struct RecordingNativeWindow::View final : public shell::NativeView {
    View(std::vector<std::string>& calls, std::string name, std::optional<std::string> class_name, bool has_layer)
        : calls(calls)
        , name(std::move(name))
        , class_name_value(std::move(class_name))
        , has_layer(has_layer)
    {
    }
    std::optional<std::string> class_name() const override { return class_name_value; }
    void set_wants_layer(bool wants) override
    {
        calls.push_back(fmt::format("{}.set_wants_layer({})", name, wants));
        if (wants && has_layer && !layer_object)
            layer_object = std::make_unique<RecordingLayer>(calls, name + ".layer");
    }
    shell::NativeLayer* layer() override { return layer_object.get(); }
    std::vector<shell::NativeView*> subviews() override
    {
        std::vector<shell::NativeView*> views;
        for (auto& child : children)
            views.push_back(child.get());
        return views;
    }
    void set_bool_for_key(std::string_view key, bool value) override
    {
        calls.push_back(fmt::format("{}.set_bool_for_key({}, {})", name, key, value));
    }

    std::vector<std::string>& calls;
    std::string name;
    std::optional<std::string> class_name_value;
    bool has_layer;
    std::unique_ptr<RecordingLayer> layer_object;
    std::vector<std::unique_ptr<View>> children;
};

RecordingNativeWindow::RecordingNativeWindow() = default;
RecordingNativeWindow::~RecordingNativeWindow() = default;

void RecordingNativeWindow::set_opaque(bool opaque)
{
    calls.push_back(fmt::format("window.set_opaque({})", opaque));
}

void RecordingNativeWindow::set_has_shadow(bool shadow)
{
    calls.push_back(fmt::format("window.set_has_shadow({})", shadow));
}

void RecordingNativeWindow::set_window_background_color(shell::Color color)
{
    calls.push_back("window.set_background_color(" + color_text(color) + ")");
}

shell::NativeView* RecordingNativeWindow::content_view()
{
    if (!has_content_view)
        return nullptr;
    if (!m_content) {
        m_content = std::make_unique<View>(calls, "content", "GtkBox", content_has_layer);
        for (size_t i = 0; i < subview_classes.size(); ++i) {
            auto child = std::make_unique<View>(calls, fmt::format("subview{}", i), subview_classes[i], true);
            // Web views come layer-backed.
            if (subview_classes[i] && subview_classes[i]->find("WebView") != std::string::npos)
                child->layer_object = std::make_unique<RecordingLayer>(calls, child->name + ".layer");
            m_content->children.push_back(std::move(child));
        }
    }
    return m_content.get();
}

bool RecordingNativeWindow::create_device_rgb_color_space()
{
    calls.push_back("create_device_rgb_color_space()");
    return color_space_available;
}

}
