#pragma once

// The window, tray icon and check item records of the headless application handle.
// Each keeps what was done to it; tests can make window operations fail.

#include "shell/app_handle.hpp"
#include "shell/tray.hpp"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::headless {

class HeadlessApp;

enum class WindowOperation {
    Show,
    Hide,
    Focus,
    Position,
    // Both the window's and the web view's background.
    Background,
    Vibrancy,
};

// Every call is kept as one line in order: "show", "hide", "set_focus",
// "set_position(x, y)", "emit <event>", "set_background_color(rgba(r,g,b,a))",
// "set_webview_background_color(rgba(r,g,b,a))", "clear_vibrancy".
class HeadlessWindow final : public shell::Window {
public:
    HeadlessWindow(HeadlessApp& app, std::string label, bool visible);

    [[nodiscard]] std::string const& label() const override { return m_label; }
    [[nodiscard]] Result<void> show() override;
    [[nodiscard]] Result<void> hide() override;
    [[nodiscard]] Result<void> set_focus() override;
    [[nodiscard]] Result<bool> is_visible() const override;
    [[nodiscard]] Result<void> set_position(shell::LogicalPosition position) override;
    [[nodiscard]] Result<void> emit(std::string_view event, nlohmann::ordered_json const& payload) override;
    [[nodiscard]] shell::NativeWindow* native() override;
    [[nodiscard]] Result<void> set_background_color(shell::Color color) override;
    [[nodiscard]] Result<void> set_webview_background_color(shell::Color color) override;
    [[nodiscard]] Result<void> clear_vibrancy() override;

    [[nodiscard]] std::optional<shell::LogicalPosition> position() const;
    [[nodiscard]] int focus_count() const;
    [[nodiscard]] std::vector<std::string> calls() const;
    void clear_calls();
    // From now on the operation fails with this text (none: it succeeds again).
    void set_failure(WindowOperation operation, std::optional<std::string> message);
    // What native() hands out; none by default, as without a window system.
    void set_native(std::shared_ptr<shell::NativeWindow> native);

private:
    // Records the call, then answers with the operation's failure if one is set, else
    // applies the change (under the lock).
    [[nodiscard]] Result<void> attempt(
        std::string call, WindowOperation operation, std::function<void()> const& change = {});

    HeadlessApp& m_app;
    std::string m_label;
    mutable std::mutex m_mutex;
    bool m_visible;
    int m_focus_count { 0 };
    std::optional<shell::LogicalPosition> m_position;
    std::vector<std::string> m_calls;
    std::map<WindowOperation, std::string> m_failures;
    std::shared_ptr<shell::NativeWindow> m_native;
};

// A tray icon made from its configuration; the menu and handlers stay as given.
class HeadlessTray final : public shell::TrayIcon {
public:
    explicit HeadlessTray(shell::TrayConfig config);

    [[nodiscard]] std::string const& id() const override { return m_config.id; }
    [[nodiscard]] Result<void> set_tooltip(std::string_view text) override;
    [[nodiscard]] std::string tooltip() const;
    // As created; the current tooltip is tooltip().
    [[nodiscard]] shell::TrayConfig const& config() const { return m_config; }

private:
    shell::TrayConfig const m_config;
    mutable std::mutex m_mutex;
    std::string m_tooltip;
};

class HeadlessCheckItem final : public shell::CheckMenuItem {
public:
    HeadlessCheckItem(std::string id, std::string label, bool checked);

    [[nodiscard]] std::string const& id() const override { return m_id; }
    [[nodiscard]] std::string const& label() const override { return m_label; }
    [[nodiscard]] bool is_checked() const override { return m_checked; }
    [[nodiscard]] Result<void> set_checked(bool checked) override;

private:
    std::string m_id;
    std::string m_label;
    std::atomic<bool> m_checked;
};

}
