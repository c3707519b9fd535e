#pragma once

// A headless application handle for tests: windows, tray and check items are records;
// every emitted event and every call on a window's native layer is kept in order.

#include "core/runtime/runtime.hpp"
#include "shell/app_handle.hpp"
#include "shell/global_shortcuts.hpp"
#include "shell/tray.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::test_support {

// Every call on the native layer as one line, e.g. "window.set_opaque(false)".
class RecordingNativeWindow final : public shell::NativeWindow {
public:
    struct View;
    RecordingNativeWindow();
    ~RecordingNativeWindow() override;

    void set_opaque(bool opaque) override;
    void set_has_shadow(bool shadow) override;
    void set_window_background_color(shell::Color color) override;
    shell::NativeView* content_view() override;
    bool create_device_rgb_color_space() override;

    std::vector<std::string> calls;
    bool has_content_view { true };
    bool content_has_layer { true };
    bool color_space_available { true };
    // Class names of the content view's children; none for a child whose name is unknown.
    std::vector<std::optional<std::string>> subview_classes { "GtkLabel", "WebKitWebView" };

private:
    std::unique_ptr<View> m_content;
};

class RecordingWindow final : public shell::Window {
public:
    RecordingWindow(std::string label, bool visible);

    std::string const& label() const override { return m_label; }
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_focus() override;
    Result<bool> is_visible() const override { return visible; }
    Result<void> set_position(shell::LogicalPosition position) override;
    Result<void> emit(std::string_view event, nlohmann::json const& payload) override;
    shell::NativeWindow* native() override { return native_available ? &native_window : nullptr; }
    Result<void> set_background_color(shell::Color color) override;
    Result<void> set_webview_background_color(shell::Color color) override;
    Result<void> clear_vibrancy() override;

    bool visible { false };
    bool focused { false };
    std::optional<shell::LogicalPosition> position;
    // Operations that fail with the given text when set.
    std::optional<std::string> fail_show, fail_hide, fail_focus, fail_position, fail_background, fail_vibrancy;
    bool native_available { true };
    RecordingNativeWindow native_window;
    std::vector<std::string> calls;
    class RecordingAppHandle* app { nullptr };

private:
    std::string m_label;
};

class RecordingCheckItem final : public shell::CheckMenuItem {
public:
    RecordingCheckItem(std::string id, std::string label, bool checked)
        : m_id(std::move(id))
        , m_label(std::move(label))
        , m_checked(checked)
    {
    }
    std::string const& id() const override { return m_id; }
    std::string const& label() const override { return m_label; }
    bool is_checked() const override { return m_checked; }
    Result<void> set_checked(bool checked) override
    {
        m_checked = checked;
        return {};
    }

private:
    std::string m_id;
    std::string m_label;
    bool m_checked;
};

class RecordingTray final : public shell::TrayIcon {
public:
    explicit RecordingTray(shell::TrayConfig config)
        : config(std::move(config))
    {
    }
    std::string const& id() const override { return config.id; }
    Result<void> set_tooltip(std::string_view text) override
    {
        config.tooltip = text;
        return {};
    }

    shell::TrayConfig config;
};

class RecordingGlobalShortcuts final : public shell::GlobalShortcuts {
public:
    Result<void> register_shortcut(shell::Shortcut const& shortcut) override;
    Result<void> unregister(shell::Shortcut const& shortcut) override;
    Result<void> unregister_all() override;
    bool is_registered(shell::Shortcut const& shortcut) const override;
    std::vector<shell::Shortcut> registered() const override { return shortcuts; }

    std::vector<shell::Shortcut> shortcuts;
    std::optional<std::string> fail_register;
};

struct BroadcastEvent {
    std::string event;
    nlohmann::json payload;
};

class RecordingAppHandle final : public shell::AppHandle {
public:
    RecordingAppHandle();
    ~RecordingAppHandle() override;

    // Adds a window record ("main" visible and "hud" hidden are the usual pair).
    std::shared_ptr<RecordingWindow> add_window(std::string label, bool visible);

    Result<void> emit(std::string_view event, nlohmann::json const& payload) override;
    shell::ListenerId listen(std::string event, shell::EventHandler handler) override;
    void unlisten(shell::ListenerId id) override;
    std::shared_ptr<shell::Window> get_window(std::string_view label) override;
    std::shared_ptr<shell::TrayIcon> tray_by_id(std::string_view id) override;
    Result<std::shared_ptr<shell::CheckMenuItem>> create_check_item(std::string id, std::string label, bool enabled,
        bool checked) override;
    Result<std::shared_ptr<shell::TrayIcon>> create_tray(shell::TrayConfig config) override;
    void run_on_main_thread(std::function<void()> closure) override;
    bool is_main_thread() const override { return true; }
    Result<shell::PhysicalPosition> cursor_position() override;
    Result<std::vector<shell::Monitor>> available_monitors() override;
    shell::GlobalShortcuts& global_shortcuts() override { return shortcuts; }
    Runtime& runtime() override;
    shell::ManagedState& managed_state() override { return state; }
    void exit(int code) override { exit_code = code; }

    // The events emitted so far with this name.
    [[nodiscard]] std::vector<nlohmann::json> payloads_of(std::string_view event) const;

    std::map<std::string, std::shared_ptr<RecordingWindow>, std::less<>> windows;
    std::map<std::string, std::shared_ptr<RecordingTray>, std::less<>> trays;
    std::vector<BroadcastEvent> emitted;
    std::optional<std::string> fail_emit;
    std::optional<std::string> fail_create_tray;
    Result<shell::PhysicalPosition> cursor { shell::PhysicalPosition {} };
    Result<std::vector<shell::Monitor>> monitors { std::vector<shell::Monitor> {} };
    std::optional<int> exit_code;
    RecordingGlobalShortcuts shortcuts;
    shell::ManagedState state;

private:
    mutable std::mutex m_mutex;
    std::map<shell::ListenerId, std::pair<std::string, shell::EventHandler>> m_listeners;
    shell::ListenerId m_next_listener { 1 };
    std::unique_ptr<Runtime> m_runtime;
};

}
