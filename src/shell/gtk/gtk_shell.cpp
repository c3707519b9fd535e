#include "shell/gtk/gtk_shell.hpp"

#include "base/log/log.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/gtk/option_list_style.hpp"
#include "shell/gtk/shell_tray.hpp"
#include "shell/gtk/tray_check_item.hpp"
#include "shell/gtk/tray_choice.hpp"
#include "shell/plugins/event_plugin.hpp"

#include <cstdio>
#include <cstdlib>
#include <future>

namespace tessaryn::shell {

namespace {

    constexpr char const* LOG_TARGET = "tessaryn_shell";

    // Used when no global-shortcut plugin was registered.
    class MissingGlobalShortcuts final : public GlobalShortcuts {
    public:
        Result<void> register_shortcut(Shortcut const&) override
        {
            return fail("The global-shortcut plugin is not registered");
        }
        Result<void> unregister(Shortcut const&) override
        {
            return fail("The global-shortcut plugin is not registered");
        }
        Result<void> unregister_all() override { return {}; }
        bool is_registered(Shortcut const&) const override { return false; }
        std::vector<Shortcut> registered() const override { return {}; }
    };

    void on_scheme_request(WebKitURISchemeRequest* request, gpointer self)
    {
        static_cast<GtkShell*>(self)->serve_scheme_request(request);
    }

    [[noreturn]] void abort_with(std::string const& message)
    {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
        std::abort();
    }

}

GtkShell* as_gtk_shell(AppHandle& app)
{
    return dynamic_cast<GtkShell*>(&app);
}

GApplication* single_instance_application(AppHandle& app)
{
    auto* gtk = as_gtk_shell(app);
    return gtk && gtk->gtk_application() ? G_APPLICATION(gtk->gtk_application()) : nullptr;
}

GtkShell::GtkShell(Context context, std::vector<std::unique_ptr<Plugin>> plugins, std::shared_ptr<ManagedState> state,
    SetupHook setup, WindowEventHook window_event, CommandDispatcher dispatcher)
    : m_context(std::move(context))
    , m_pending_plugins(std::move(plugins))
    , m_state(std::move(state))
    , m_setup(std::move(setup))
    , m_window_event(std::move(window_event))
    , m_dispatcher(std::move(dispatcher))
    , m_main_thread(std::this_thread::get_id())
{
}

GtkShell::~GtkShell()
{
    m_windows.clear();
    m_trays.clear();
    if (m_gtk_app)
        g_object_unref(m_gtk_app);
}

Result<void> GtkShell::initialise()
{
    // WM_CLASS "tessaryn", "Tessaryn": how the desktop (and our script host) knows our windows.
    g_set_prgname("tessaryn");
    g_set_application_name(m_context.product_name.c_str());
    gdk_set_program_class(m_context.product_name.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return fail("cannot open the display (is DISPLAY set?)");
    if (m_context.option_lists)
        install_option_list_style(*m_context.option_lists);

    m_gtk_app = gtk_application_new(m_context.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    if (!m_gtk_app)
        return fail("cannot create the GTK application");
    g_signal_connect(m_gtk_app, "activate", G_CALLBACK(on_activate), this);

    m_web_context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(m_web_context, "tessaryn", on_scheme_request, this, nullptr);
    auto* security = webkit_web_context_get_security_manager(m_web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "tessaryn");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "tessaryn");

    // The shell's own commands are plugins like the others, and come first.
    auto added = m_plugins.add(std::make_unique<EventPlugin>());
    if (added)
        added = m_plugins.add(
            std::make_unique<AppPlugin>(m_context.product_name, m_context.version, m_context.identifier));
    for (auto& plugin : m_pending_plugins) {
        if (added)
            added = m_plugins.add(std::move(plugin));
    }
    m_pending_plugins.clear();
    if (!added)
        return added;
    // A backend made for the handle comes first; else a plugin that is one.
    if (m_shortcuts_factory && (m_made_shortcuts = m_shortcuts_factory(*this)))
        m_global_shortcuts = m_made_shortcuts.get();
    for (auto* plugin : m_plugins.all()) {
        if (!m_global_shortcuts)
            m_global_shortcuts = dynamic_cast<GlobalShortcuts*>(plugin);
        if (auto init = plugin->init(*this); !init)
            return fail("Failed to initialise plugin " + std::string(plugin->name()), init.error());
    }
    if (!m_global_shortcuts) {
        m_missing_shortcuts = std::make_unique<MissingGlobalShortcuts>();
        m_global_shortcuts = m_missing_shortcuts.get();
    }
    m_router = std::make_unique<IpcRouter>(*this, m_context.permissions, m_plugins, m_dispatcher);
    return {};
}

Result<void> GtkShell::broadcast(std::string_view event, nlohmann::ordered_json const& payload, std::string_view kind)
{
    m_events.dispatch(event, to_json_text(payload), std::string(kind));
    deliver_to_pages(event_script(event, payload, kind));
    return {};
}

void GtkShell::deliver_to_pages(std::string const& script)
{
    run_on_main_thread([this, script] {
        std::vector<std::shared_ptr<GtkShellWindow>> windows;
        {
            std::lock_guard lock(m_mutex);
            windows = m_windows;
        }
        for (auto const& window : windows)
            window->evaluate_script(script);
    });
}

ListenerId GtkShell::listen(std::string event, EventHandler handler)
{
    return m_events.listen(std::move(event), std::move(handler));
}

void GtkShell::unlisten(ListenerId id)
{
    m_events.unlisten(id);
}

std::shared_ptr<GtkShellWindow> GtkShell::gtk_window(std::string_view label)
{
    std::lock_guard lock(m_mutex);
    for (auto const& window : m_windows) {
        if (window->label() == label)
            return window;
    }
    return nullptr;
}

std::shared_ptr<Window> GtkShell::get_window(std::string_view label)
{
    return gtk_window(label);
}

void GtkShell::forget_window(GtkShellWindow& window)
{
    std::shared_ptr<GtkShellWindow> keep;
    std::lock_guard lock(m_mutex);
    std::erase_if(m_windows, [&](auto const& entry) {
        if (entry.get() != &window)
            return false;
        keep = entry;
        return true;
    });
    // The object goes once the destroy signal has finished with it.
    if (keep)
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) {
                delete static_cast<std::shared_ptr<GtkShellWindow>*>(data);
                return G_SOURCE_REMOVE;
            },
            new std::shared_ptr<GtkShellWindow>(std::move(keep)), nullptr);
}

std::shared_ptr<TrayIcon> GtkShell::tray_by_id(std::string_view id)
{
    std::lock_guard lock(m_mutex);
    auto found = m_trays.find(id);
    return found == m_trays.end() ? nullptr : found->second;
}

Result<std::shared_ptr<CheckMenuItem>> GtkShell::create_check_item(
    std::string id, std::string label, bool enabled, bool checked)
{
    if (!is_main_thread())
        return fail("Menu items are created on the main thread");
    return std::make_shared<TrayCheckItem>(*this, std::move(id), std::move(label), enabled, checked);
}

Result<std::shared_ptr<TrayIcon>> GtkShell::create_tray(TrayConfig config)
{
    if (!is_main_thread())
        return fail("The tray is created on the main thread");
    if (tray_by_id(config.id))
        return fail("A tray icon with id " + config.id + " exists already");
    TRY_ASSIGN(tray, build_shell_tray(*this, std::move(config)));
    std::lock_guard lock(m_mutex);
    m_trays.emplace(tray->id(), tray);
    return tray;
}

bool GtkShell::activate_tray_item(std::string_view tray_id, std::string_view item_id)
{
    auto tray = std::dynamic_pointer_cast<ShellTray>(tray_by_id(tray_id));
    return tray && tray->activate_item(item_id);
}

void GtkShell::run_on_main_thread(std::function<void()> closure)
{
    if (is_main_thread()) {
        closure();
        return;
    }
    // Idle sources of one priority run in the order they were added.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(closure)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool GtkShell::is_main_thread() const
{
    return std::this_thread::get_id() == m_main_thread;
}

Result<PhysicalPosition> GtkShell::cursor_position()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return fail("No display");
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    if (!pointer)
        return fail("No pointer device");
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    double scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return PhysicalPosition { x * scale, y * scale };
}

Result<std::vector<Monitor>> GtkShell::available_monitors()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return fail("No display");
    std::vector<Monitor> monitors;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle geometry;
        gdk_monitor_get_geometry(monitor, &geometry);
        double scale = gdk_monitor_get_scale_factor(monitor);
        char const* model = gdk_monitor_get_model(monitor);
        monitors.push_back(Monitor { model ? model : "", { geometry.x * scale, geometry.y * scale },
            { geometry.width * scale, geometry.height * scale }, scale });
    }
    return monitors;
}

GlobalShortcuts& GtkShell::global_shortcuts()
{
    return *m_global_shortcuts;
}

nlohmann::json GtkShell::plugin_config(std::string_view plugin) const
{
    auto found = m_context.plugins.find(plugin);
    if (found == m_context.plugins.end())
        return nullptr;
    return nlohmann::json(*found);
}

void GtkShell::exit(int code)
{
    run_on_main_thread([this, code] {
        m_exit_code = code;
        send_run_event(RunEvent { RunEvent::Kind::ExitRequested, false, code });
        g_application_quit(G_APPLICATION(m_gtk_app));
    });
}

void GtkShell::send_run_event(RunEvent const& event)
{
    if (m_on_run_event)
        m_on_run_event(*this, event);
}

void GtkShell::on_activate(GtkApplication*, gpointer self)
{
    static_cast<GtkShell*>(self)->handle_activate();
}

Result<void> GtkShell::create_windows()
{
    for (auto const& config : m_context.windows) {
        if (!config.create)
            continue;
        auto window = std::make_shared<GtkShellWindow>(*this, config);
        {
            std::lock_guard lock(m_mutex);
            m_windows.push_back(window);
        }
        window->load();
    }
    return {};
}

void GtkShell::handle_activate()
{
    if (m_ready) {
        bool visible = false;
        std::vector<std::shared_ptr<GtkShellWindow>> windows;
        {
            std::lock_guard lock(m_mutex);
            windows = m_windows;
        }
        for (auto const& window : windows)
            visible = visible || window->is_visible().value_or(false);
        send_run_event(RunEvent { RunEvent::Kind::Reopen, visible, std::nullopt });
        return;
    }
    m_ready = true;
    // A tray program lives on without windows until it is told to exit.
    g_application_hold(G_APPLICATION(m_gtk_app));
    if (auto created = create_windows(); !created)
        abort_with("Failed to setup app: " + created.error().message());
    if (m_setup) {
        if (auto done = m_setup(*this); !done)
            abort_with("Failed to setup app: error encountered during setup hook: " + done.error().message());
    }
    send_run_event(RunEvent { RunEvent::Kind::Ready, false, std::nullopt });
}

void GtkShell::run(RunEventHandler on_run_event)
{
    m_on_run_event = std::move(on_run_event);
    int status = g_application_run(G_APPLICATION(m_gtk_app), 0, nullptr);
    if (!m_ready) {
        // Another instance was running and has been asked to reopen instead.
        std::fflush(stderr);
        std::exit(status);
    }
    send_run_event(RunEvent { RunEvent::Kind::Exit, false, m_exit_code });
    std::fflush(stdout);
    std::fflush(stderr);
    // The process ends here; the state is not torn down on the way out.
    std::_Exit(m_exit_code);
}

void GtkShell::dispatch_window_event(GtkShellWindow& window, WindowEvent& event)
{
    if (m_window_event)
        m_window_event(*this, window, event);
}

void GtkShell::handle_page_message(GtkShellWindow& window, std::string text)
{
    std::weak_ptr<GtkShellWindow> target = gtk_window(window.label());
    CallerOrigin origin { window.label(), window.shows_local_page() };
    m_router->handle_message(text, origin, [this, target](IpcReply reply) {
        auto script = resolve_script(reply);
        run_on_main_thread([target, script] {
            if (auto window = target.lock())
                window->evaluate_script(script);
        });
    });
}

void GtkShell::serve_scheme_request(WebKitURISchemeRequest* request)
{
    std::string path = request_path_of_uri(webkit_uri_scheme_request_get_uri(request));
    auto served = m_context.assets ? serve_asset(*m_context.assets, path) : fail("asset not found: " + path);
    if (!served) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().message().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto* bytes = new std::vector<uint8_t>(std::move(served->bytes));
    GBytes* data = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(), [](gpointer owned) { delete static_cast<std::vector<uint8_t>*>(owned); }, bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    webkit_uri_scheme_request_finish(
        request, stream, static_cast<gint64>(g_bytes_get_size(data)), served->mime_type.c_str());
    g_object_unref(stream);
    g_bytes_unref(data);
}

}
