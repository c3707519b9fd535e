#pragma once

#include "core/runtime/runtime.hpp"
#include "shell/app_handle.hpp"
#include "shell/global_shortcuts.hpp"
#include "shell/plugin.hpp"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <optional>

namespace tessaryn::test_support {

// A global-shortcut registry in memory: what the X11 one records, without the grabs.
class MemoryGlobalShortcuts final : public shell::GlobalShortcuts {
public:
    Result<void> register_shortcut(shell::Shortcut const& shortcut) override
    {
        std::lock_guard lock(m_mutex);
        if (refused && *refused == shortcut)
            return fail("the shortcut is taken by another program");
        if (std::find(m_registered.begin(), m_registered.end(), shortcut) != m_registered.end())
            return fail("the shortcut is already registered");
        m_registered.push_back(shortcut);
        return {};
    }
    Result<void> unregister(shell::Shortcut const& shortcut) override
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find(m_registered.begin(), m_registered.end(), shortcut);
        if (found == m_registered.end())
            return fail("the shortcut is not registered");
        m_registered.erase(found);
        return {};
    }
    Result<void> unregister_all() override
    {
        std::lock_guard lock(m_mutex);
        m_registered.clear();
        return {};
    }
    [[nodiscard]] bool is_registered(shell::Shortcut const& shortcut) const override
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_registered.begin(), m_registered.end(), shortcut) != m_registered.end();
    }
    [[nodiscard]] std::vector<shell::Shortcut> registered() const override
    {
        std::lock_guard lock(m_mutex);
        return m_registered;
    }

    // A shortcut that another program holds: registering it fails.
    std::optional<shell::Shortcut> refused;

private:
    mutable std::mutex m_mutex;
    std::vector<shell::Shortcut> m_registered;
};

// An application handle without windows: main-thread closures run inline, tasks on a real
// runtime, and an exit request is recorded instead of ending the process.
class StubAppHandle final : public shell::AppHandle {
public:
    Result<void> emit(std::string_view, nlohmann::json const&) override { return {}; }
    shell::ListenerId listen(std::string, shell::EventHandler) override { return 0; }
    void unlisten(shell::ListenerId) override { }
    std::shared_ptr<shell::Window> get_window(std::string_view) override { return nullptr; }
    std::shared_ptr<shell::TrayIcon> tray_by_id(std::string_view) override { return nullptr; }
    void run_on_main_thread(std::function<void()> closure) override { closure(); }
    [[nodiscard]] bool is_main_thread() const override { return true; }
    Result<shell::PhysicalPosition> cursor_position() override { return shell::PhysicalPosition {}; }
    Result<std::vector<shell::Monitor>> available_monitors() override { return std::vector<shell::Monitor> {}; }
    shell::GlobalShortcuts& global_shortcuts() override { return shortcuts; }
    Runtime& runtime() override { return m_runtime; }
    shell::ManagedState& managed_state() override { return m_state; }
    void exit(int code) override { exit_code = code; }

    MemoryGlobalShortcuts shortcuts;
    std::atomic<std::optional<int>> exit_code;

private:
    Runtime m_runtime { 2 };
    shell::ManagedState m_state;
};

// Collects a plugin's one answer, which may come from another thread.
class ReplyCatcher {
public:
    shell::PluginReply reply()
    {
        return [promise = m_promise](Result<nlohmann::json> answer) { promise->set_value(std::move(answer)); };
    }
    Result<nlohmann::json> get() { return m_future.get(); }
    bool answered_within(std::chrono::milliseconds wait)
    {
        return m_future.wait_for(wait) == std::future_status::ready;
    }

private:
    std::shared_ptr<std::promise<Result<nlohmann::json>>> m_promise {
        std::make_shared<std::promise<Result<nlohmann::json>>>()
    };
    std::future<Result<nlohmann::json>> m_future { m_promise->get_future() };
};

}
