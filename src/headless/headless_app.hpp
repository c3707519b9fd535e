#pragma once

// An application handle without a window system, for the tessaryn-dev harness and for
// tests: windows, tray icons and check items exist as records, every event is recorded
// and reaches the core's listeners and an observer, and closures for the main thread run
// in order on one dedicated thread (or inline, for tests that want one thread). Tests
// can make emits, tray creation and window operations fail.
//
//     headless::HeadlessApp app;
//     app.set_event_observer([](auto const& event) { print(event.name, event.payload); });
//     app.managed_state().manage(std::make_shared<AppState>());
//
//     headless::HeadlessApp inline_app { { .workers = 2, .main_thread = headless::MainThreadMode::Inline } };

#include "base/runtime/runtime.hpp"
#include "headless/headless_window.hpp"
#include "headless/main_thread.hpp"
#include "headless/recording_global_shortcuts.hpp"
#include "shell/app_handle.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessaryn::headless {

// One event as the pages and the core's listeners received it.
struct RecordedEvent {
    std::string name;
    nlohmann::json payload;
    // The window it was emitted through; empty for an application-wide emit.
    std::string window;
    std::chrono::steady_clock::time_point at {};
    // The payload as sent, its keys in the sender's order.
    std::string payload_text {};
    // What a failure event names as its kind; empty for other events.
    std::string kind {};

    // The time is not compared: tests state what was sent, not when.
    bool operator==(RecordedEvent const& other) const
    {
        return name == other.name && payload == other.payload && window == other.window && kind == other.kind;
    }
};

enum class MainThreadMode {
    // A thread of its own runs posted closures one at a time, as the shell's loop does.
    Dedicated,
    // Closures run at once on the posting thread; the thread that made the handle counts
    // as the main thread.
    Inline,
};

struct WindowRecord {
    std::string label;
    bool visible { false };
};

struct HeadlessOptions {
    // Sizes the task runtime (0: the machine's core count).
    size_t workers { 0 };
    MainThreadMode main_thread { MainThreadMode::Dedicated };
    std::vector<WindowRecord> windows { { "main", true }, { "hud", false } };
    // The tray icon that exists from the start; none when the code under test builds it.
    std::optional<std::string> tray { "main" };
    std::vector<shell::Monitor> monitors { { "headless-0", {}, { 1920, 1080 }, 1 } };
};

class HeadlessApp final : public shell::AppHandle {
public:
    using EventObserver = std::function<void(RecordedEvent const&)>;

    explicit HeadlessApp(HeadlessOptions options = {});
    ~HeadlessApp() override;

    [[nodiscard]] Result<void> broadcast(
        std::string_view event, nlohmann::ordered_json const& payload, std::string_view kind) override;
    shell::ListenerId listen(std::string event, shell::EventHandler handler) override;
    void unlisten(shell::ListenerId id) override;

    [[nodiscard]] std::shared_ptr<shell::Window> get_window(std::string_view label) override;
    [[nodiscard]] std::shared_ptr<shell::TrayIcon> tray_by_id(std::string_view id) override;
    [[nodiscard]] Result<std::shared_ptr<shell::CheckMenuItem>> create_check_item(
        std::string id, std::string label, bool enabled, bool checked) override;
    [[nodiscard]] Result<std::shared_ptr<shell::TrayIcon>> create_tray(shell::TrayConfig config) override;

    void run_on_main_thread(std::function<void()> closure) override;
    [[nodiscard]] bool is_main_thread() const override;

    [[nodiscard]] Result<shell::PhysicalPosition> cursor_position() override;
    [[nodiscard]] Result<std::vector<shell::Monitor>> available_monitors() override;

    shell::GlobalShortcuts& global_shortcuts() override { return m_shortcuts; }
    Runtime& runtime() override { return *m_runtime; }
    shell::ManagedState& managed_state() override { return m_state; }
    [[nodiscard]] nlohmann::json plugin_config(std::string_view plugin) const override;
    void exit(int code) override;

    // Called at once, on the emitting thread, for every event.
    void set_event_observer(EventObserver observer);
    [[nodiscard]] std::vector<RecordedEvent> events() const;
    // The payloads of the events of one name, in order.
    [[nodiscard]] std::vector<nlohmann::json> payloads(std::string_view event) const;
    [[nodiscard]] std::vector<std::string> event_names() const;
    void clear_events();
    // Returns once every closure posted to the main thread so far, and any that they
    // posted in turn, has run.
    void wait_for_main_thread();

    [[nodiscard]] std::shared_ptr<HeadlessWindow> window(std::string_view label) const;
    // Adds a window record, replacing one of the same label.
    std::shared_ptr<HeadlessWindow> add_window(std::string label, bool visible);
    void remove_window(std::string_view label);
    [[nodiscard]] std::shared_ptr<HeadlessTray> tray(std::string_view id = "main") const;
    [[nodiscard]] RecordingGlobalShortcuts& shortcuts() { return m_shortcuts; }
    void set_cursor_position(Result<shell::PhysicalPosition> position);
    void set_monitors(std::vector<shell::Monitor> monitors);
    // The application context's entry for a plugin, as {"endpoints": [...], ...}.
    void set_plugin_config(std::string plugin, nlohmann::json config);
    // From now on emits (and tray creation) fail with this text; none: they succeed.
    void fail_emits(std::optional<std::string> message);
    void fail_tray_creation(std::optional<std::string> message);
    [[nodiscard]] std::optional<int> exit_code() const;

    // Windows emit through this, naming themselves.
    [[nodiscard]] Result<void> emit_from(std::string_view window, std::string_view event,
        nlohmann::ordered_json const& payload, std::string_view kind = {});

private:
    mutable std::mutex m_mutex;
    std::map<shell::ListenerId, std::pair<std::string, shell::EventHandler>> m_listeners;
    shell::ListenerId m_next_listener { 1 };
    EventObserver m_observer;
    std::vector<RecordedEvent> m_events;
    std::optional<std::string> m_emit_failure;
    std::optional<std::string> m_tray_failure;
    Result<shell::PhysicalPosition> m_cursor { shell::PhysicalPosition {} };
    std::vector<shell::Monitor> m_monitors;
    std::map<std::string, nlohmann::json, std::less<>> m_plugin_configs;
    std::optional<int> m_exit_code;

    std::map<std::string, std::shared_ptr<HeadlessWindow>, std::less<>> m_windows;
    std::map<std::string, std::shared_ptr<HeadlessTray>, std::less<>> m_trays;
    RecordingGlobalShortcuts m_shortcuts;
    shell::ManagedState m_state;
    std::thread::id m_creator { std::this_thread::get_id() };
    // Destroyed first: tasks may still post to the main thread while they finish. None
    // when closures run inline.
    std::unique_ptr<MainThread> m_main_thread;
    std::unique_ptr<Runtime> m_runtime;
};

}
