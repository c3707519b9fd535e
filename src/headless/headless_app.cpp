#include "headless/headless_app.hpp"

namespace tessaryn::headless {

namespace {

    template<typename Record>
    std::shared_ptr<Record> find_record(
        std::map<std::string, std::shared_ptr<Record>, std::less<>> const& records, std::string_view key)
    {
        auto found = records.find(key);
        return found == records.end() ? nullptr : found->second;
    }

}

HeadlessApp::HeadlessApp(HeadlessOptions options)
    : m_monitors(std::move(options.monitors))
    , m_main_thread(options.main_thread == MainThreadMode::Dedicated ? std::make_unique<MainThread>() : nullptr)
    , m_runtime(std::make_unique<Runtime>(options.workers))
{
    for (auto& window : options.windows)
        add_window(std::move(window.label), window.visible);
    if (options.tray)
        m_trays.emplace(*options.tray, std::make_shared<HeadlessTray>(shell::TrayConfig { .id = *options.tray }));
}

HeadlessApp::~HeadlessApp()
{
    // Let running tasks finish while the main thread can still serve them.
    m_runtime.reset();
}

Result<void> HeadlessApp::broadcast(
    std::string_view event, nlohmann::ordered_json const& payload, std::string_view kind)
{
    return emit_from("", event, payload, kind);
}

Result<void> HeadlessApp::emit_from(
    std::string_view window, std::string_view event, nlohmann::ordered_json const& payload, std::string_view kind)
{
    auto text = payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    RecordedEvent recorded { std::string(event), nlohmann::json(payload), std::string(window),
        std::chrono::steady_clock::now(), text, std::string(kind) };
    std::vector<shell::EventHandler> handlers;
    EventObserver observer;
    {
        std::lock_guard lock(m_mutex);
        if (m_emit_failure)
            return fail(*m_emit_failure);
        m_events.push_back(recorded);
        observer = m_observer;
        for (auto const& [id, listener] : m_listeners) {
            if (listener.first == event)
                handlers.push_back(listener.second);
        }
    }
    if (observer)
        observer(recorded);
    for (auto const& handler : handlers)
        handler(text, recorded.kind);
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

std::shared_ptr<HeadlessWindow> HeadlessApp::window(std::string_view label) const
{
    std::lock_guard lock(m_mutex);
    return find_record(m_windows, label);
}

std::shared_ptr<HeadlessWindow> HeadlessApp::add_window(std::string label, bool visible)
{
    auto window = std::make_shared<HeadlessWindow>(*this, label, visible);
    std::lock_guard lock(m_mutex);
    m_windows[std::move(label)] = window;
    return window;
}

void HeadlessApp::remove_window(std::string_view label)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_windows.find(label); found != m_windows.end())
        m_windows.erase(found);
}

std::shared_ptr<shell::TrayIcon> HeadlessApp::tray_by_id(std::string_view id)
{
    return tray(id);
}

std::shared_ptr<HeadlessTray> HeadlessApp::tray(std::string_view id) const
{
    std::lock_guard lock(m_mutex);
    return find_record(m_trays, id);
}

Result<std::shared_ptr<shell::CheckMenuItem>> HeadlessApp::create_check_item(
    std::string id, std::string label, bool, bool checked)
{
    return std::make_shared<HeadlessCheckItem>(std::move(id), std::move(label), checked);
}

Result<std::shared_ptr<shell::TrayIcon>> HeadlessApp::create_tray(shell::TrayConfig config)
{
    std::lock_guard lock(m_mutex);
    if (m_tray_failure)
        return fail(*m_tray_failure);
    auto tray = std::make_shared<HeadlessTray>(std::move(config));
    m_trays[tray->id()] = tray;
    return tray;
}

void HeadlessApp::run_on_main_thread(std::function<void()> closure)
{
    if (m_main_thread)
        m_main_thread->run(std::move(closure));
    else
        closure();
}

bool HeadlessApp::is_main_thread() const
{
    return m_main_thread ? m_main_thread->is_current() : std::this_thread::get_id() == m_creator;
}

void HeadlessApp::wait_for_main_thread()
{
    if (m_main_thread)
        m_main_thread->wait_until_idle();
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

nlohmann::json HeadlessApp::plugin_config(std::string_view plugin) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_plugin_configs.find(plugin);
    return found == m_plugin_configs.end() ? nlohmann::json(nullptr) : found->second;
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

std::vector<nlohmann::json> HeadlessApp::payloads(std::string_view event) const
{
    std::vector<nlohmann::json> out;
    for (auto const& recorded : events()) {
        if (recorded.name == event)
            out.push_back(recorded.payload);
    }
    return out;
}

std::vector<std::string> HeadlessApp::event_names() const
{
    std::vector<std::string> names;
    for (auto const& recorded : events())
        names.push_back(recorded.name);
    return names;
}

void HeadlessApp::clear_events()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

void HeadlessApp::set_cursor_position(Result<shell::PhysicalPosition> position)
{
    std::lock_guard lock(m_mutex);
    m_cursor = std::move(position);
}

void HeadlessApp::set_monitors(std::vector<shell::Monitor> monitors)
{
    std::lock_guard lock(m_mutex);
    m_monitors = std::move(monitors);
}

void HeadlessApp::set_plugin_config(std::string plugin, nlohmann::json config)
{
    std::lock_guard lock(m_mutex);
    m_plugin_configs[std::move(plugin)] = std::move(config);
}

void HeadlessApp::fail_emits(std::optional<std::string> message)
{
    std::lock_guard lock(m_mutex);
    m_emit_failure = std::move(message);
}

void HeadlessApp::fail_tray_creation(std::optional<std::string> message)
{
    std::lock_guard lock(m_mutex);
    m_tray_failure = std::move(message);
}

std::optional<int> HeadlessApp::exit_code() const
{
    std::lock_guard lock(m_mutex);
    return m_exit_code;
}

}
