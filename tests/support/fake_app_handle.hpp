#pragma once

#include "shell/app_handle.hpp"
#include "shell/global_shortcuts.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::test_support {

// A global-shortcut plugin that keeps its table in memory; `refuse_next` makes the next
// registration fail the way a refusal by the system would.
class FakeGlobalShortcuts final : public shell::GlobalShortcuts {
public:
    Result<void> register_shortcut(shell::Shortcut const& shortcut) override;
    Result<void> unregister(shell::Shortcut const& shortcut) override;
    Result<void> unregister_all() override;
    [[nodiscard]] bool is_registered(shell::Shortcut const& shortcut) const override;
    [[nodiscard]] std::vector<shell::Shortcut> registered() const override;

    std::optional<std::string> refuse_next;

private:
    mutable std::mutex m_mutex;
    std::vector<shell::Shortcut> m_registered;
};

// One event as a page listener would see it: through the application or a window.
struct EmittedEvent {
    std::string event;
    nlohmann::json payload;
    std::string through; // "" for the application handle, else the window label

    bool operator==(EmittedEvent const&) const = default;
};

class FakeAppHandle;

class FakeWindow final : public shell::Window {
public:
    FakeWindow(FakeAppHandle& app, std::string label);
    [[nodiscard]] std::string const& label() const override { return m_label; }
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_focus() override { return {}; }
    [[nodiscard]] Result<bool> is_visible() const override { return m_visible; }
    Result<void> set_position(shell::LogicalPosition position) override;
    Result<void> emit(std::string_view event, nlohmann::json const& payload) override;
    [[nodiscard]] shell::NativeWindow* native() override { return nullptr; }

    shell::LogicalPosition position;

private:
    FakeAppHandle& m_app;
    std::string m_label;
    bool m_visible { false };
};

class FakeTrayIcon final : public shell::TrayIcon {
public:
    explicit FakeTrayIcon(std::string id)
        : m_id(std::move(id))
    {
    }
    [[nodiscard]] std::string const& id() const override { return m_id; }
    Result<void> set_tooltip(std::string_view text) override
    {
        tooltip = text;
        return {};
    }

    std::string tooltip;

private:
    std::string m_id;
};

// A headless application handle: windows "main" and "hud", tray icon "main", closures run
// inline (the caller counts as the main thread), every emitted event recorded.
class FakeAppHandle final : public shell::AppHandle {
public:
    FakeAppHandle();
    ~FakeAppHandle() override;

    Result<void> emit(std::string_view event, nlohmann::json const& payload) override;
    shell::ListenerId listen(std::string, shell::EventHandler) override { return 0; }
    void unlisten(shell::ListenerId) override { }
    [[nodiscard]] std::shared_ptr<shell::Window> get_window(std::string_view label) override;
    [[nodiscard]] std::shared_ptr<shell::TrayIcon> tray_by_id(std::string_view id) override;
    void run_on_main_thread(std::function<void()> closure) override;
    [[nodiscard]] bool is_main_thread() const override { return true; }
    [[nodiscard]] Result<shell::PhysicalPosition> cursor_position() override { return shell::PhysicalPosition {}; }
    [[nodiscard]] Result<std::vector<shell::Monitor>> available_monitors() override { return std::vector<shell::Monitor> {}; }
    shell::GlobalShortcuts& global_shortcuts() override { return shortcuts; }
    Runtime& runtime() override;
    shell::ManagedState& managed_state() override { return m_state; }
    void exit(int code) override { exit_code = code; }

    void record(EmittedEvent event);
    [[nodiscard]] std::vector<EmittedEvent> events() const;
    // Events of one name, payloads only.
    [[nodiscard]] std::vector<nlohmann::json> payloads(std::string_view event) const;
    void remove_window(std::string_view label);

    FakeGlobalShortcuts shortcuts;
    std::shared_ptr<FakeWindow> main_window;
    std::shared_ptr<FakeWindow> hud_window;
    std::shared_ptr<FakeTrayIcon> tray;
    std::optional<int> exit_code;
    size_t main_thread_posts { 0 };

private:
    mutable std::mutex m_mutex;
    std::vector<EmittedEvent> m_events;
    shell::ManagedState m_state;
    std::unique_ptr<Runtime> m_runtime;
};

}
