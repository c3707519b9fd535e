#pragma once

// The application handle of the dictation driver: the GTK main loop as the main thread,
// two plain GTK windows "main" and "hud" (WM_CLASS "Tessaryn"), a tray icon that only
// records its tooltip, and every event, window operation and tooltip printed at once as
// one JSON line on standard output.

#include "base/runtime/runtime.hpp"
#include "shell/app_handle.hpp"
#include "shell/event_bus.hpp"
#include "shell/global_shortcuts.hpp"

#include <memory>
#include <mutex>

namespace tessaryn::e2e {

// One JSON line on standard output, with the milliseconds since the driver started.
void print_line(nlohmann::json line);

class DriverAppHandle final : public shell::AppHandle {
public:
    DriverAppHandle();
    ~DriverAppHandle() override;

    Result<void> broadcast(
        std::string_view event, nlohmann::ordered_json const& payload, std::string_view kind) override;
    shell::ListenerId listen(std::string event, shell::EventHandler handler) override
    {
        return m_events->listen(std::move(event), std::move(handler));
    }
    void unlisten(shell::ListenerId id) override { m_events->unlisten(id); }
    [[nodiscard]] std::shared_ptr<shell::Window> get_window(std::string_view label) override;
    [[nodiscard]] std::shared_ptr<shell::TrayIcon> tray_by_id(std::string_view id) override;
    void run_on_main_thread(std::function<void()> closure) override;
    [[nodiscard]] bool is_main_thread() const override;
    [[nodiscard]] Result<shell::PhysicalPosition> cursor_position() override;
    [[nodiscard]] Result<std::vector<shell::Monitor>> available_monitors() override;
    shell::GlobalShortcuts& global_shortcuts() override { return *shortcuts; }
    Runtime& runtime() override { return m_runtime; }
    shell::ManagedState& managed_state() override { return m_state; }
    void exit(int code) override;

    std::shared_ptr<shell::GlobalShortcuts> shortcuts;

private:
    Runtime m_runtime;
    shell::ManagedState m_state;
    std::shared_ptr<shell::EventBus> m_events;
    std::shared_ptr<shell::Window> m_main;
    std::shared_ptr<shell::Window> m_hud;
    std::shared_ptr<shell::TrayIcon> m_tray;
};

}
