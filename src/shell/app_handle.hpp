#pragma once

// The narrow face of the desktop shell that the core talks to. The GTK shell implements
// it; tests and the tessaryn-dev harness use a headless implementation. No GTK here.

#include "base/error/error.hpp"
#include "shell/managed_state.hpp"
#include "shell/native_window.hpp"
#include "shell/tray.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn {
class Runtime;
}

namespace tessaryn::shell {

struct LogicalPosition {
    double x { 0 };
    double y { 0 };
};

struct PhysicalPosition {
    double x { 0 };
    double y { 0 };
};

struct PhysicalSize {
    double width { 0 };
    double height { 0 };
};

// A monitor in physical pixels, as the window system reports it.
struct Monitor {
    std::string name;
    PhysicalPosition position;
    PhysicalSize size;
    double scale_factor { 1 };
};

// Listeners inside the core receive the payload as its JSON text, and the kind an event
// that reports a failure names beside it (empty for every other event).
using ListenerId = uint64_t;
using EventHandler = std::function<void(std::string const& payload_json, std::string const& kind)>;

class NativeWindow;
class GlobalShortcuts;

class Window {
public:
    virtual ~Window() = default;

    [[nodiscard]] virtual std::string const& label() const = 0;
    [[nodiscard]] virtual Result<void> show() = 0;
    [[nodiscard]] virtual Result<void> hide() = 0;
    [[nodiscard]] virtual Result<void> set_focus() = 0;
    [[nodiscard]] virtual Result<bool> is_visible() const = 0;
    [[nodiscard]] virtual Result<void> set_position(LogicalPosition position) = 0;
    // Emitting through a window reaches every listener of every page and of the core.
    [[nodiscard]] virtual Result<void> emit(std::string_view event, nlohmann::ordered_json const& payload) = 0;
    // The window-system object for styling; null in a headless shell.
    [[nodiscard]] virtual NativeWindow* native() = 0;
    // Background of the window itself and of its web view.
    [[nodiscard]] virtual Result<void> set_background_color(Color)
    {
        return fail("Window backgrounds are not supported here");
    }
    [[nodiscard]] virtual Result<void> set_webview_background_color(Color)
    {
        return fail("Web view backgrounds are not supported here");
    }
    // Removes a blur effect view; succeeds when there is none.
    [[nodiscard]] virtual Result<void> clear_vibrancy() { return {}; }
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    [[nodiscard]] virtual std::string const& id() const = 0;
    [[nodiscard]] virtual Result<void> set_tooltip(std::string_view text) = 0;
    // False when the desktop has no tray to show it in: the icon exists, nobody sees it.
    [[nodiscard]] virtual bool is_shown() const { return true; }
};

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // Broadcast to every page's listeners and to listeners inside the core. A failure event
    // names its kind beside the payload, so nobody reads the kind out of the payload's words.
    [[nodiscard]] virtual Result<void> broadcast(
        std::string_view event, nlohmann::ordered_json const& payload, std::string_view kind)
        = 0;
    [[nodiscard]] Result<void> emit(std::string_view event, nlohmann::ordered_json const& payload)
    {
        return broadcast(event, payload, {});
    }
    virtual ListenerId listen(std::string event, EventHandler handler) = 0;
    virtual void unlisten(ListenerId id) = 0;

    [[nodiscard]] virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;
    [[nodiscard]] virtual std::shared_ptr<TrayIcon> tray_by_id(std::string_view id) = 0;
    // Tray building blocks (shell/tray.hpp): a check item shared by a menu and its owner,
    // and the icon itself.
    // (Defaults for shells without a tray.)
    [[nodiscard]] virtual Result<std::shared_ptr<CheckMenuItem>> create_check_item(std::string, std::string, bool, bool)
    {
        return fail("This shell has no tray");
    }
    [[nodiscard]] virtual Result<std::shared_ptr<TrayIcon>> create_tray(TrayConfig)
    {
        return fail("This shell has no tray");
    }

    // Runs the closure on the main thread; inline when already on it.
    virtual void run_on_main_thread(std::function<void()> closure) = 0;
    [[nodiscard]] virtual bool is_main_thread() const = 0;

    [[nodiscard]] virtual Result<PhysicalPosition> cursor_position() = 0;
    [[nodiscard]] virtual Result<std::vector<Monitor>> available_monitors() = 0;

    virtual GlobalShortcuts& global_shortcuts() = 0;
    virtual Runtime& runtime() = 0;
    virtual ManagedState& managed_state() = 0;

    // The application context's configuration entry of a plugin (the updater's endpoints
    // and public key); null when the context has none.
    [[nodiscard]] virtual nlohmann::json plugin_config(std::string_view) const { return nullptr; }

    // Ends the event loop; the process exits with the code.
    virtual void exit(int code) = 0;

    template<typename T> [[nodiscard]] std::shared_ptr<T> try_state() { return managed_state().get<T>(); }
};

}
