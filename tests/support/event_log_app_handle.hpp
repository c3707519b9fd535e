#pragma once

#include "core/runtime/runtime.hpp"
#include "shell/app_handle.hpp"
#include "shell/global_shortcuts.hpp"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaryn::test_support {

struct TimedEvent {
    std::string name;
    nlohmann::json payload;
    std::chrono::steady_clock::time_point at;
};

// An application handle without windows that records every event emitted through it,
// for command bodies that only emit and read managed state.
//
//     EventLogAppHandle app;
//     app.managed_state().manage(std::make_shared<PlatformServices>(services));
//     auto events = app.events();
class EventLogAppHandle final : public shell::AppHandle {
public:
    Result<void> emit(std::string_view event, nlohmann::json const& payload) override
    {
        TimedEvent emitted { std::string(event), payload, std::chrono::steady_clock::now() };
        if (on_emit)
            on_emit(emitted);
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(emitted));
        return {};
    }
    shell::ListenerId listen(std::string, shell::EventHandler) override { return 0; }
    void unlisten(shell::ListenerId) override { }
    std::shared_ptr<shell::Window> get_window(std::string_view) override { return nullptr; }
    std::shared_ptr<shell::TrayIcon> tray_by_id(std::string_view) override { return nullptr; }
    void run_on_main_thread(std::function<void()> closure) override { closure(); }
    bool is_main_thread() const override { return std::this_thread::get_id() == m_main; }
    Result<shell::PhysicalPosition> cursor_position() override { return fail("no pointer"); }
    Result<std::vector<shell::Monitor>> available_monitors() override { return std::vector<shell::Monitor> {}; }
    shell::GlobalShortcuts& global_shortcuts() override { return m_shortcuts; }
    Runtime& runtime() override { return m_runtime; }
    shell::ManagedState& managed_state() override { return m_state; }
    void exit(int) override { }

    [[nodiscard]] std::vector<TimedEvent> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    // Called on the emitting thread before the event is recorded; set it before use.
    std::function<void(TimedEvent const&)> on_emit;

private:
    class NoShortcuts final : public shell::GlobalShortcuts {
    public:
        Result<void> register_shortcut(shell::Shortcut const&) override { return fail("no shortcuts"); }
        Result<void> unregister(shell::Shortcut const&) override { return {}; }
        Result<void> unregister_all() override { return {}; }
        bool is_registered(shell::Shortcut const&) const override { return false; }
        std::vector<shell::Shortcut> registered() const override { return {}; }
    };

    mutable std::mutex m_mutex;
    std::vector<TimedEvent> m_events;
    std::thread::id m_main { std::this_thread::get_id() };
    NoShortcuts m_shortcuts;
    Runtime m_runtime { 2 };
    shell::ManagedState m_state;
};

}
