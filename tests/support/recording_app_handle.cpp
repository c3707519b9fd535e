#include "support/recording_app_handle.hpp"

#include <fmt/format.h>

namespace tessaryn::test_support {

namespace {

std::string color_text(shell::Color color)
{
    return fmt::format("rgba({},{},{},{})", color.red, color.green, color.blue, color.alpha);
}

Result<void> maybe_fail(std::optional<std::string> const& failure)
{
    if (failure)
        return fail(*failure);
    return {};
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
    void set_background_color(shell::Color color) override { log("set_background_color(" + color_text(color) + ")"); }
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

RecordingWindow::RecordingWindow(std::string label, bool visible)
    : visible(visible)
    , m_label(std::move(label))
{
}

Result<void> RecordingWindow::show()
{
    calls.push_back("show");
    if (auto failed = maybe_fail(fail_show); !failed)
        return failed;
    visible = true;
    return {};
}

Result<void> RecordingWindow::hide()
{
    calls.push_back("hide");
    if (auto failed = maybe_fail(fail_hide); !failed)
        return failed;
    visible = false;
    return {};
}

Result<void> RecordingWindow::set_focus()
{
    calls.push_back("set_focus");
    if (auto failed = maybe_fail(fail_focus); !failed)
        return failed;
    focused = true;
    return {};
}

Result<void> RecordingWindow::set_position(shell::LogicalPosition at)
{
    calls.push_back(fmt::format("set_position({}, {})", at.x, at.y));
    if (auto failed = maybe_fail(fail_position); !failed)
        return failed;
    position = at;
    return {};
}

Result<void> RecordingWindow::emit(std::string_view event, nlohmann::json const& payload)
{
    calls.push_back("emit " + std::string(event));
    if (app)
        return app->emit(event, payload);
    return {};
}

Result<void> RecordingWindow::set_background_color(shell::Color color)
{
    calls.push_back("set_background_color(" + color_text(color) + ")");
    return maybe_fail(fail_background);
}

Result<void> RecordingWindow::set_webview_background_color(shell::Color color)
{
    calls.push_back("set_webview_background_color(" + color_text(color) + ")");
    return maybe_fail(fail_background);
}

Result<void> RecordingWindow::clear_vibrancy()
{
    calls.push_back("clear_vibrancy");
    return maybe_fail(fail_vibrancy);
}

Result<void> RecordingGlobalShortcuts::register_shortcut(shell::Shortcut const& shortcut)
{
    if (fail_register)
        return fail(*fail_register);
    shortcuts.push_back(shortcut);
    return {};
}

Result<void> RecordingGlobalShortcuts::unregister(shell::Shortcut const& shortcut)
{
    std::erase(shortcuts, shortcut);
    return {};
}

Result<void> RecordingGlobalShortcuts::unregister_all()
{
    shortcuts.clear();
    return {};
}

bool RecordingGlobalShortcuts::is_registered(shell::Shortcut const& shortcut) const
{
    return std::find(shortcuts.begin(), shortcuts.end(), shortcut) != shortcuts.end();
}

RecordingAppHandle::RecordingAppHandle() = default;
RecordingAppHandle::~RecordingAppHandle() = default;

std::shared_ptr<RecordingWindow> RecordingAppHandle::add_window(std::string label, bool visible)
{
    auto window = std::make_shared<RecordingWindow>(label, visible);
    window->app = this;
    windows[label] = window;
    return window;
}

Result<void> RecordingAppHandle::emit(std::string_view event, nlohmann::json const& payload)
{
    if (fail_emit)
        return fail(*fail_emit);
    std::vector<shell::EventHandler> handlers;
    {
        std::lock_guard lock(m_mutex);
        emitted.push_back({ std::string(event), payload });
        for (auto const& [id, listener] : m_listeners) {
            if (listener.first == event)
                handlers.push_back(listener.second);
        }
    }
    for (auto const& handler : handlers)
        handler(payload.dump());
    return {};
}

shell::ListenerId RecordingAppHandle::listen(std::string event, shell::EventHandler handler)
{
    std::lock_guard lock(m_mutex);
    auto id = m_next_listener++;
    m_listeners.emplace(id, std::pair { std::move(event), std::move(handler) });
    return id;
}

void RecordingAppHandle::unlisten(shell::ListenerId id)
{
    std::lock_guard lock(m_mutex);
    m_listeners.erase(id);
}

std::shared_ptr<shell::Window> RecordingAppHandle::get_window(std::string_view label)
{
    auto found = windows.find(label);
    return found == windows.end() ? nullptr : found->second;
}

std::shared_ptr<shell::TrayIcon> RecordingAppHandle::tray_by_id(std::string_view id)
{
    auto found = trays.find(id);
    return found == trays.end() ? nullptr : found->second;
}

Result<std::shared_ptr<shell::CheckMenuItem>> RecordingAppHandle::create_check_item(std::string id, std::string label, bool,
    bool checked)
{
    return std::make_shared<RecordingCheckItem>(std::move(id), std::move(label), checked);
}

Result<std::shared_ptr<shell::TrayIcon>> RecordingAppHandle::create_tray(shell::TrayConfig config)
{
    if (fail_create_tray)
        return fail(*fail_create_tray);
    auto tray = std::make_shared<RecordingTray>(std::move(config));
    trays[tray->id()] = tray;
    return tray;
}

void RecordingAppHandle::run_on_main_thread(std::function<void()> closure)
{
    closure();
}

Result<shell::PhysicalPosition> RecordingAppHandle::cursor_position()
{
    return cursor;
}

Result<std::vector<shell::Monitor>> RecordingAppHandle::available_monitors()
{
    return monitors;
}

Runtime& RecordingAppHandle::runtime()
{
    if (!m_runtime)
        m_runtime = std::make_unique<Runtime>(2);
    return *m_runtime;
}

std::vector<nlohmann::json> RecordingAppHandle::payloads_of(std::string_view event) const
{
    std::lock_guard lock(m_mutex);
    std::vector<nlohmann::json> payloads;
    for (auto const& entry : emitted) {
        if (entry.event == event)
            payloads.push_back(entry.payload);
    }
    return payloads;
}

}
