#pragma once

// An application handle without a window system, for the tessaryn-dev harness and for
// tests: the windows "main" and "hud" and the tray "main" exist as records, events reach
// the core's listeners and an observer, and closures for the main thread run in order on
// one dedicated thread.
//
//     headless::HeadlessApp app;
//     app.set_event_observer([](auto const& event) { print(event.name, event.payload); });
//     app.managed_state().manage(std::make_shared<AppState>());

#include "core/runtime/runtime.hpp"
#include "headless/main_thread.hpp"
#include "headless/recording_global_shortcuts.hpp"
#include "shell/app_handle.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::headless {

class HeadlessApp;

struct RecordedEvent {
    std::string name;
    nlohmann::json payload;
    // The window it was emitted through; empty for an application-wide emit.
    std::string window;
};

class HeadlessWindow final : public shell::Window {
public:
    HeadlessWindow(HeadlessApp& app, std::string label, bool visible);

    [[nodiscard]] std::string const& label() const override { return m_label; }
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_focus() override;
    [[nodiscard]] Result<bool> is_visible() const override;
    Result<void> set_position(shell::LogicalPosition position) override;
    Result<void> emit(std::string_view event, nlohmann::json const& payload) override;
    [[nodiscard]] shell::NativeWindow* native() override { return nullptr; }

    [[nodiscard]] std::optional<shell::LogicalPosition> position() const;
    [[nodiscard]] int focus_count() const;

private:
    HeadlessApp& m_app;
    std::string m_label;
    mutable std::mutex m_mutex;
    bool m_visible;
    int m_focus_count { 0 };
    std::optional<shell::LogicalPosition> m_position;
};

class HeadlessTray final : public shell::TrayIcon {
public:
    explicit HeadlessTray(std::string id);
    [[nodiscard]] std::string const& id() const override { return m_id; }
    Result<void> set_tooltip(std::string_view text) override;
    [[nodiscard]] std::string tooltip() const;

private:
    std::string m_id;
    mutable std::mutex m_mutex;
    std::string m_tooltip;
};

class HeadlessApp final : public shell::AppHandle {
public:
    using EventObserver = std::function<void(RecordedEvent const&)>;

    // `workers` sizes the task runtime (0: the machine's core count).
    explicit HeadlessApp(size_t workers = 0);
    ~HeadlessApp() override;

    Result<void> emit(std::string_view event, nlohmann::json const& payload) override;
    shell::ListenerId listen(std::string event, shell::EventHandler handler) override;
    void unlisten(shell::ListenerId id) override;

    [[nodiscard]] std::shared_ptr<shell::Window> get_window(std::string_view label) override;
    [[nodiscard]] std::shared_ptr<shell::TrayIcon> tray_by_id(std::string_view id) override;

    void run_on_main_thread(std::function<void()> closure) override;
    [[nodiscard]] bool is_main_thread() const override;

    [[nodiscard]] Result<shell::PhysicalPosition> cursor_position() override;
    [[nodiscard]] Result<std::vector<shell::Monitor>> available_monitors() override;

    shell::GlobalShortcuts& global_shortcuts() override { return m_shortcuts; }
    Runtime& runtime() override { return *m_runtime; }
    shell::ManagedState& managed_state() override { return m_state; }
    void exit(int code) override;

    // Called at once, on the emitting thread, for every event.
    void set_event_observer(EventObserver observer);
    [[nodiscard]] std::vector<RecordedEvent> events() const;
    // Returns once every closure already posted to the main thread has run.
    void wait_for_main_thread();

    [[nodiscard]] std::shared_ptr<HeadlessWindow> window(std::string_view label);
    [[nodiscard]] std::shared_ptr<HeadlessTray> tray() { return m_tray; }
    [[nodiscard]] RecordingGlobalShortcuts& shortcuts() { return m_shortcuts; }
    void set_cursor_position(shell::PhysicalPosition position);
    void set_monitors(std::vector<shell::Monitor> monitors);
    [[nodiscard]] std::optional<int> exit_code() const;

    // Windows emit through this, naming themselves.
    Result<void> emit_from(std::string_view window, std::string_view event, nlohmann::json const& payload);

private:
    mutable std::mutex m_mutex;
    std::map<shell::ListenerId, std::pair<std::string, shell::EventHandler>> m_listeners;
    shell::ListenerId m_next_listener { 1 };
    EventObserver m_observer;
    std::vector<RecordedEvent> m_events;
    shell::PhysicalPosition m_cursor;
    std::vector<shell::Monitor> m_monitors;
    std::optional<int> m_exit_code;

    std::map<std::string, std::shared_ptr<HeadlessWindow>, std::less<>> m_windows;
    std::shared_ptr<HeadlessTray> m_tray;
    RecordingGlobalShortcuts m_shortcuts;
    shell::ManagedState m_state;
    // Destroyed first: tasks may still post to the main thread while they finish.
    MainThread m_main_thread;
    std::unique_ptr<Runtime> m_runtime;
};

}
