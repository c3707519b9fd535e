#include "headless/headless_app.hpp"

namespace tessaryn::headless {

HeadlessWindow::HeadlessWindow(HeadlessApp& app, std::string label, bool visible)
    : m_app(app)
    , m_label(std::move(label))
    , m_visible(visible)
{
}

Result<void> HeadlessWindow::show()
{
    std::lock_guard lock(m_mutex);
    m_visible = true;
    return {};
}

Result<void> HeadlessWindow::hide()
{
    std::lock_guard lock(m_mutex);
    m_visible = false;
    return {};
}

Result<void> HeadlessWindow::set_focus()
{
    std::lock_guard lock(m_mutex);
    ++m_focus_count;
    return {};
}

Result<bool> HeadlessWindow::is_visible() const
{
    std::lock_guard lock(m_mutex);
    return m_visible;
}

Result<void> HeadlessWindow::set_position(shell::LogicalPosition position)
{
    std::lock_guard lock(m_mutex);
    m_position = position;
    return {};
}

Result<void> HeadlessWindow::emit(std::string_view event, nlohmann::json const& payload)
{
    return m_app.emit_from(m_label, event, payload);
}

std::optional<shell::LogicalPosition> HeadlessWindow::position() const
{
    std::lock_guard lock(m_mutex);
    return m_position;
}

int HeadlessWindow::focus_count() const
{
    std::lock_guard lock(m_mutex);
    return m_focus_count;
}

HeadlessTray::HeadlessTray(std::string id)
    : m_id(std::move(id))
{
}

Result<void> HeadlessTray::set_tooltip(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    m_tooltip = text;
    return {};
}

std::string HeadlessTray::tooltip() const
{
    std::lock_guard lock(m_mutex);
    return m_tooltip;
}

HeadlessApp::HeadlessApp(size_t workers)
    : m_monitors { shell::Monitor { "headless-0", {}, { 1920, 1080 }, 1 } }
    , m_tray(std::make_shared<HeadlessTray>("main"))
    , m_runtime(std::make_unique<Runtime>(workers))
{
    m_windows.emplace("main", std::make_shared<HeadlessWindow>(*this, "main", true));
    m_windows.emplace("hud", std::make_shared<HeadlessWindow>(*this, "hud", false));
}

HeadlessApp::~HeadlessApp()
{
    // Let running tasks finish while the main thread can still serve them.
    m_runtime.reset();
}

Result<void> HeadlessApp::emit(std::string_view event, nlohmann::json const& payload)
{
    return emit_from("", event, payload);
}

Result<void> HeadlessApp::emit_from(std::string_view window, std::string_view event, nlohmann::json const& payload)
{
    RecordedEvent recorded { std::string(event), payload, std::string(window) };
    std::vector<shell::EventHandler> handlers;
    EventObserver observer;
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(recorded);
        observer = m_observer;
        for (auto const& [id, listener] : m_listeners) {
            if (listener.first == event)
                handlers.push_back(listener.second);
        }
    }
    if (observer)
        observer(recorded);
    auto text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    for (auto const& handler : handlers)
        handler(text);
    return {};
}

shell::ListenerId HeadlessApp::listen(std::string event, shell::EventHandler handler)
{
    std::lock_guard lock(m_mutex);
    auto id = m_next_listener++;
    m_listeners.emplace(id, std::make_pair(std::move(event), std::move(handler)));
    return id;
}

void HeadlessApp::unlisten(shell::ListenerId id)
{
    std::lock_guard lock(m_mutex);
    m_listeners.erase(id);
}

std::shared_ptr<shell::Window> HeadlessApp::get_window(std::string_view label)
{
    return window(label);
}

std::shared_ptr<HeadlessWindow> HeadlessApp::window(std::string_view label)
{
    auto found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : found->second;
}

std::shared_ptr<shell::TrayIcon> HeadlessApp::tray_by_id(std::string_view id)
{
    return id == m_tray->id() ? m_tray : nullptr;
}

void HeadlessApp::run_on_main_thread(std::function<void()> closure)
{
    m_main_thread.run(std::move(closure));
}

bool HeadlessApp::is_main_thread() const
{
    return m_main_thread.is_current();
}

void HeadlessApp::wait_for_main_thread()
{
    m_main_thread.wait_until_idle();
}

Result<shell::PhysicalPosition> HeadlessApp::cursor_position()
{
    std::lock_guard lock(m_mutex);
    return m_cursor;
}

Result<std::vector<shell::Monitor>> HeadlessApp::available_monitors()
{
    std::lock_guard lock(m_mutex);
    return m_monitors;
}

void HeadlessApp::exit(int code)
{
    std::lock_guard lock(m_mutex);
    m_exit_code = code;
}

void HeadlessApp::set_event_observer(EventObserver observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

std::vector<RecordedEvent> HeadlessApp::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

void HeadlessApp::set_cursor_position(shell::PhysicalPosition position)
{
    std::lock_guard lock(m_mutex);
    m_cursor = position;
}

void HeadlessApp::set_monitors(std::vector<shell::Monitor> monitors)
{
    std::lock_guard lock(m_mutex);
    m_monitors = std::move(monitors);
}

std::optional<int> HeadlessApp::exit_code() const
{
    std::lock_guard lock(m_mutex);
    return m_exit_code;
}

}
