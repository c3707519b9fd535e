#pragma once

// The GTK3 + WebKitGTK implementation of the shell. Other areas reach the GTK objects
// through this header (the clipboard and global shortcuts need the display and windows).

#include "base/runtime/runtime.hpp"
#include "shell/builder.hpp"
#include "shell/event_bus.hpp"
#include "shell/global_shortcuts.hpp"
#include "shell/ipc.hpp"
#include "shell/plugin_registry.hpp"
#include "shell/tray.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaryn::shell {

class GtkShellWindow;
class ShellTray;

class GtkShell final : public AppHandle, public App {
public:
    GtkShell(Context context, std::vector<std::unique_ptr<Plugin>> plugins, std::shared_ptr<ManagedState> state,
        SetupHook setup, WindowEventHook window_event, CommandDispatcher dispatcher);
    ~GtkShell() override;

    [[nodiscard]] Result<void> initialise();
    void set_global_shortcuts_factory(GlobalShortcutsFactory factory) { m_shortcuts_factory = std::move(factory); }

    // AppHandle
    [[nodiscard]] Result<void> broadcast(
        std::string_view event, nlohmann::ordered_json const& payload, std::string_view kind) override;
    ListenerId listen(std::string event, EventHandler handler) override;
    void unlisten(ListenerId id) override;
    std::shared_ptr<Window> get_window(std::string_view label) override;
    std::shared_ptr<TrayIcon> tray_by_id(std::string_view id) override;
    [[nodiscard]] Result<std::shared_ptr<CheckMenuItem>> create_check_item(
        std::string id, std::string label, bool enabled, bool checked) override;
    [[nodiscard]] Result<std::shared_ptr<TrayIcon>> create_tray(TrayConfig config) override;
    void run_on_main_thread(std::function<void()> closure) override;
    bool is_main_thread() const override;
    [[nodiscard]] Result<PhysicalPosition> cursor_position() override;
    [[nodiscard]] Result<std::vector<Monitor>> available_monitors() override;
    GlobalShortcuts& global_shortcuts() override;
    Runtime& runtime() override { return m_runtime; }
    ManagedState& managed_state() override { return *m_state; }
    nlohmann::json plugin_config(std::string_view plugin) const override;
    void exit(int code) override;

    // App
    AppHandle& handle() override { return *this; }
    [[noreturn]] void run(RunEventHandler on_run_event) override;

    // GTK access for the Linux platform code and tests.
    [[nodiscard]] GtkApplication* gtk_application() const { return m_gtk_app; }
    [[nodiscard]] std::shared_ptr<GtkShellWindow> gtk_window(std::string_view label);
    // Activates a tray menu item as a click would; false when there is none.
    bool activate_tray_item(std::string_view tray_id, std::string_view item_id);
    [[nodiscard]] Context const& context() const { return m_context; }
    [[nodiscard]] PluginRegistry const& plugins() const { return m_plugins; }

    // Called by the windows.
    void handle_page_message(GtkShellWindow& window, std::string text);
    void dispatch_window_event(GtkShellWindow& window, WindowEvent& event);
    void forget_window(GtkShellWindow& window);
    void serve_scheme_request(WebKitURISchemeRequest* request);
    [[nodiscard]] WebKitWebContext* web_context() const { return m_web_context; }

private:
    static void on_activate(GtkApplication*, gpointer self);
    void handle_activate();
    [[nodiscard]] Result<void> create_windows();
    void deliver_to_pages(std::string const& script);
    void send_run_event(RunEvent const& event);

    Context m_context;
    PluginRegistry m_plugins;
    std::vector<std::unique_ptr<Plugin>> m_pending_plugins;
    std::shared_ptr<ManagedState> m_state;
    SetupHook m_setup;
    WindowEventHook m_window_event;
    std::unique_ptr<IpcRouter> m_router;
    CommandDispatcher m_dispatcher;
    EventBus m_events;
    Runtime m_runtime;
    std::thread::id m_main_thread;
    GtkApplication* m_gtk_app { nullptr };
    WebKitWebContext* m_web_context { nullptr };
    GlobalShortcuts* m_global_shortcuts { nullptr };
    std::unique_ptr<GlobalShortcuts> m_missing_shortcuts;
    GlobalShortcutsFactory m_shortcuts_factory;
    std::shared_ptr<GlobalShortcuts> m_made_shortcuts;
    RunEventHandler m_on_run_event;
    bool m_ready { false };
    int m_exit_code { 0 };

    std::mutex m_mutex;
    std::vector<std::shared_ptr<GtkShellWindow>> m_windows;
    std::map<std::string, std::shared_ptr<ShellTray>, std::less<>> m_trays;
};

// The GTK shell behind a handle, or null for another implementation.
[[nodiscard]] GtkShell* as_gtk_shell(AppHandle& app);
// The GTK shell's GApplication (on the session bus once registered), or null.
[[nodiscard]] GApplication* single_instance_application(AppHandle& app);

}
