#include "support/main_loop_app.hpp"

namespace tessaryn::test_support {

class MainLoopApp::RecordWindow final : public shell::Window {
public:
    RecordWindow(MainLoopApp& app, std::string label)
        : m_app(app)
        , m_label(std::move(label))
    {
    }
    [[nodiscard]] std::string const& label() const override { return m_label; }
    Result<void> show() override
    {
        m_visible = true;
        return {};
    }
    Result<void> hide() override
    {
        m_visible = false;
        return {};
    }
    Result<void> set_focus() override { return {}; }
    [[nodiscard]] Result<bool> is_visible() const override { return m_visible.load(); }
    Result<void> set_position(shell::LogicalPosition) override { return {}; }
    Result<void> emit(std::string_view event, nlohmann::json const& payload) override
    {
        return m_app.emit(event, payload);
    }
    [[nodiscard]] shell::NativeWindow* native() override { return nullptr; }

private:
    MainLoopApp& m_app;
    std::string m_label;
    std::atomic<bool> m_visible { false };
};

namespace {

    // The harness registers no shortcuts; the interface still needs an object.
    class NoShortcuts final : public shell::GlobalShortcuts {
    public:
        Result<void> register_shortcut(shell::Shortcut const&) override { return fail("no global shortcuts here"); }
        Result<void> unregister(shell::Shortcut const&) override { return {}; }
        Result<void> unregister_all() override { return {}; }
        [[nodiscard]] bool is_registered(shell::Shortcut const&) const override { return false; }
        [[nodiscard]] std::vector<shell::Shortcut> registered() const override { return {}; }
    };

}

MainLoopApp::MainLoopApp()
    : m_runtime(4)
{
    for (auto const* label : { "main", "hud" })
        m_windows.emplace(label, std::make_shared<RecordWindow>(*this, label));
    m_main = std::thread([this] { serve(); });
}

MainLoopApp::~MainLoopApp()
{
    drain();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_main.join();
}

Result<void> MainLoopApp::emit(std::string_view event, nlohmann::json const& payload)
{
    std::vector<shell::EventHandler> handlers;
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back({ std::string(event), payload });
        for (auto const& [id, listener] : m_listeners) {
            if (listener.first == event)
                handlers.push_back(listener.second);
        }
    }
    auto text = payload.dump();
    for (auto const& handler : handlers)
        handler(text);
    return {};
}

shell::ListenerId MainLoopApp::listen(std::string event, shell::EventHandler handler)
{
    std::lock_guard lock(m_mutex);
    auto id = m_next_listener++;
    m_listeners.emplace(id, std::make_pair(std::move(event), std::move(handler)));
    return id;
}

void MainLoopApp::unlisten(shell::ListenerId id)
{
    std::lock_guard lock(m_mutex);
    m_listeners.erase(id);
}

std::shared_ptr<shell::Window> MainLoopApp::get_window(std::string_view label)
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : found->second;
}

void MainLoopApp::run_on_main_thread(std::function<void()> closure)
{
    if (is_main_thread()) {
        closure();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(closure));
    }
    m_wake.notify_all();
}

bool MainLoopApp::is_main_thread() const
{
    return std::this_thread::get_id() == m_main.get_id();
}

Result<std::vector<shell::Monitor>> MainLoopApp::available_monitors()
{
    return std::vector<shell::Monitor> { { "screen", { 0, 0 }, { 1280, 800 }, 1 } };
}

shell::GlobalShortcuts& MainLoopApp::global_shortcuts()
{
    static NoShortcuts none;
    return none;
}

void MainLoopApp::drain()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_running_closure; });
}

std::vector<RecordedEvent> MainLoopApp::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<std::string> MainLoopApp::event_names() const
{
    std::vector<std::string> names;
    for (auto const& event : events())
        names.push_back(event.event);
    return names;
}

bool MainLoopApp::window_visible(std::string_view label) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(label);
    return found != m_windows.end() && found->second->is_visible().value_or(false);
}

void MainLoopApp::clear_events()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

void MainLoopApp::serve()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        auto closure = std::move(m_queue.front());
        m_queue.pop_front();
        m_running_closure = true;
        lock.unlock();
        closure();
        lock.lock();
        m_running_closure = false;
        m_idle.notify_all();
    }
}

}
