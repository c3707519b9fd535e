#pragma once

#include "core/runtime/runtime.hpp"
#include "shell/app_handle.hpp"
#include "shell/global_shortcuts.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaryn::test_support {

// One event as the pages would receive it.
struct RecordedEvent {
    std::string event;
    nlohmann::json payload;

    bool operator==(RecordedEvent const&) const = default;
};

// A headless application handle with a real main thread: posted closures run one at a
// time, in posting order, on a thread of their own (inline when posted from it), as
// the desktop shell's event loop runs them. Windows "main" and "hud" exist as records;
// every emitted event is recorded, and core listeners registered with listen() are
// called.
//
//     MainLoopApp app;
//     app.run_on_main_thread([] { ... });
//     app.drain(); // every posted closure has run
class MainLoopApp final : public shell::AppHandle {
public:
    class RecordWindow;

    MainLoopApp();
    ~MainLoopApp() override;

    Result<void> emit(std::string_view event, nlohmann::json const& payload) override;
    shell::ListenerId listen(std::string event, shell::EventHandler handler) override;
    void unlisten(shell::ListenerId id) override;
    [[nodiscard]] std::shared_ptr<shell::Window> get_window(std::string_view label) override;
    [[nodiscard]] std::shared_ptr<shell::TrayIcon> tray_by_id(std::string_view) override { return nullptr; }
    void run_on_main_thread(std::function<void()> closure) override;
    [[nodiscard]] bool is_main_thread() const override;
    [[nodiscard]] Result<shell::PhysicalPosition> cursor_position() override { return shell::PhysicalPosition {}; }
    [[nodiscard]] Result<std::vector<shell::Monitor>> available_monitors() override;
    shell::GlobalShortcuts& global_shortcuts() override;
    Runtime& runtime() override { return m_runtime; }
    shell::ManagedState& managed_state() override { return m_state; }
    void exit(int) override { }

    // Waits until every closure posted so far (and any they posted) has run.
    void drain();
    [[nodiscard]] std::vector<RecordedEvent> events() const;
    [[nodiscard]] std::vector<std::string> event_names() const;
    [[nodiscard]] bool window_visible(std::string_view label) const;
    void clear_events();

private:
    void serve();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_running_closure { false };
    bool m_stopping { false };
    std::vector<RecordedEvent> m_events;
    std::map<shell::ListenerId, std::pair<std::string, shell::EventHandler>> m_listeners;
    shell::ListenerId m_next_listener { 1 };
    std::map<std::string, std::shared_ptr<RecordWindow>, std::less<>> m_windows;
    shell::ManagedState m_state;
    Runtime m_runtime;
    std::thread m_main;
};

}
