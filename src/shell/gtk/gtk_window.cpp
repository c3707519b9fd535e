#include "shell/gtk/gtk_window.hpp"

#include "base/log/log.hpp"
#include "shell/gtk/gtk_native_view.hpp"
#include "shell/gtk/gtk_shell.hpp"

#include <memory>

namespace tessaryn::shell {

namespace {

    constexpr guint REVEAL_WAIT_MS = 500;

    constexpr std::string_view TARGET = log::target::SHELL_WINDOW;
    constexpr std::string_view LOCAL_ORIGIN = "tessaryn://localhost/";

    void apply_size(GtkWindow* window, WindowConfig const& config)
    {
        // GTK sizes a window it may not resize to its content's natural size, and a web view
        // asks for its page's height. So every window stays resizable for GTK, starts at its
        // configured size, and one that the user may not resize is pinned by equal minimum
        // and maximum hints.
        gtk_window_set_resizable(window, TRUE);
        gtk_window_set_default_size(window, static_cast<int>(config.width), static_cast<int>(config.height));
        GdkGeometry geometry {};
        int hints = 0;
        if (!config.resizable) {
            geometry.min_width = geometry.max_width = static_cast<int>(config.width);
            geometry.min_height = geometry.max_height = static_cast<int>(config.height);
            hints = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
        } else {
            if (config.min_width || config.min_height) {
                geometry.min_width = static_cast<int>(config.min_width.value_or(0));
                geometry.min_height = static_cast<int>(config.min_height.value_or(0));
                hints |= GDK_HINT_MIN_SIZE;
            }
            if (config.max_width || config.max_height) {
                geometry.max_width = static_cast<int>(config.max_width.value_or(G_MAXSHORT));
                geometry.max_height = static_cast<int>(config.max_height.value_or(G_MAXSHORT));
                hints |= GDK_HINT_MAX_SIZE;
            }
        }
        if (hints)
            gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
    }

    void configure_web_view(WebKitWebView* view, WindowConfig const& config)
    {
        auto* settings = webkit_web_view_get_settings(view);
        webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
        webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
        if (config.user_agent)
            webkit_settings_set_user_agent(settings, config.user_agent->c_str());
        // A window hidden at start is one that comes and goes (the HUD). With GPU compositing, a
        // page shown again first shows the frame it had when hidden, for up to a few hundred ms
        // (an old state: "Ready", or the last failure); drawn without it, the first frame is current.
        if (!config.visible)
            webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        if (config.transparent) {
            GdkRGBA clear { 0, 0, 0, 0 };
            webkit_web_view_set_background_color(view, &clear);
        }
    }

}

GtkShellWindow::GtkShellWindow(GtkShell& shell, WindowConfig config)
    : m_shell(shell)
    , m_config(std::move(config))
{
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(m_window);
    gtk_window_set_application(GTK_WINDOW(m_window), shell.gtk_application());
    m_content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(m_window), m_content);

    m_content_manager = webkit_user_content_manager_new();
    m_web_view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context(), "user-content-manager", m_content_manager, nullptr));
    gtk_box_pack_start(GTK_BOX(m_content), GTK_WIDGET(m_web_view), TRUE, TRUE, 0);
    g_signal_connect(m_content_manager, "script-message-received::tessaryn", G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler(m_content_manager, "tessaryn");

    g_signal_connect(m_web_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(m_window, "draw", G_CALLBACK(on_draw), this);
    g_signal_connect(m_window, "focus-in-event", G_CALLBACK(on_focus), this);
    g_signal_connect(m_window, "focus-out-event", G_CALLBACK(on_focus), this);
    apply_config();
}

GtkShellWindow::~GtkShellWindow()
{
    cancel_reveal();
    m_content_view.reset();
    g_signal_handlers_disconnect_by_data(m_web_view, this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_content_manager, this);
    if (!m_destroyed)
        gtk_widget_destroy(m_window);
    g_object_unref(m_window);
    g_object_unref(m_content_manager);
}

void GtkShellWindow::apply_config()
{
    auto* window = GTK_WINDOW(m_window);
    auto const& config = m_config;
    gtk_window_set_title(window, config.title.c_str());
    apply_size(window, config);
    gtk_window_set_decorated(window, config.decorations);
    gtk_window_set_deletable(window, config.closable);
    gtk_window_set_keep_above(window, config.always_on_top);
    gtk_window_set_keep_below(window, config.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, config.skip_taskbar);
    gtk_window_set_accept_focus(window, config.focusable);
    gtk_window_set_focus_on_map(window, config.focus && config.focusable);
    // Window managers give a notification neither focus nor activation, not even on a
    // click, and keep it out of their window cycling.
    if (!config.focusable)
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NOTIFICATION);
    if (config.visible_on_all_workspaces)
        gtk_window_stick(window);
    if (config.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (config.x && config.y)
        gtk_window_move(window, static_cast<int>(*config.x), static_cast<int>(*config.y));
    if (config.maximized)
        gtk_window_maximize(window);
    if (config.fullscreen)
        gtk_window_fullscreen(window);
    m_has_shadow = config.shadow;
    if (config.transparent)
        set_opaque(false);
    configure_web_view(m_web_view, config);
}

void GtkShellWindow::load()
{
    auto url = std::string(LOCAL_ORIGIN) + m_config.url;
    webkit_web_view_load_uri(m_web_view, url.c_str());
    gtk_widget_show_all(m_content);
    if (m_config.visible) {
        gtk_widget_show(m_window);
        if (m_config.focus)
            gtk_window_present(GTK_WINDOW(m_window));
    }
    // After creation, showing a window never takes focus by itself: set_focus does.
    gtk_window_set_focus_on_map(GTK_WINDOW(m_window), FALSE);
}

Result<void> GtkShellWindow::show()
{
    TRY(require_alive());
    if (m_kept_hidden)
        return fail(*m_kept_hidden);
    if (gtk_widget_get_visible(m_window))
        return {};
    // Only a compositor can show a window at opacity 0.
    if (!gdk_screen_is_composited(gtk_widget_get_screen(m_window)) || webkit_web_view_is_loading(m_web_view)) {
        gtk_widget_show(m_window);
        return {};
    }
    cancel_reveal();
    gtk_widget_set_opacity(m_window, 0);
    gtk_widget_show(m_window);
    // Two animation frames: the first runs before the page's next paint, the second after it.
    m_reveal = g_cancellable_new();
    webkit_web_view_call_async_javascript_function(m_web_view,
        "await new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted)));", -1, nullptr,
        nullptr, nullptr, m_reveal, on_page_painted, new PendingReveal { this, g_object_ref(m_reveal) });
    m_reveal_timer = g_timeout_add(REVEAL_WAIT_MS, on_reveal_overdue, this);
    return {};
}

Result<void> GtkShellWindow::hide()
{
    TRY(require_alive());
    cancel_reveal();
    gtk_widget_hide(m_window);
    gtk_widget_set_opacity(m_window, 1);
    return {};
}

void GtkShellWindow::on_page_painted(GObject* view, GAsyncResult* result, gpointer pending)
{
    std::unique_ptr<PendingReveal> reveal(static_cast<PendingReveal*>(pending));
    GError* error = nullptr;
    if (auto* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
        g_object_unref(value);
    g_clear_error(&error);
    // A window cancels its wait when hidden and when destroyed: not cancelled means alive and waiting.
    bool cancelled = g_cancellable_is_cancelled(reveal->cancellable);
    g_object_unref(reveal->cancellable);
    if (!cancelled)
        reveal->window->reveal();
}

gboolean GtkShellWindow::on_reveal_overdue(gpointer self)
{
    auto* window = static_cast<GtkShellWindow*>(self);
    window->m_reveal_timer = 0;
    window->reveal();
    return G_SOURCE_REMOVE;
}

void GtkShellWindow::reveal()
{
    cancel_reveal();
    gtk_widget_set_opacity(m_window, 1);
}

void GtkShellWindow::cancel_reveal()
{
    if (m_reveal_timer) {
        g_source_remove(m_reveal_timer);
        m_reveal_timer = 0;
    }
    if (m_reveal) {
        g_cancellable_cancel(m_reveal);
        g_object_unref(m_reveal);
        m_reveal = nullptr;
    }
}

Result<void> GtkShellWindow::set_focus()
{
    TRY(require_alive());
    if (!m_config.focusable)
        return fail("Window " + label() + " cannot take focus");
    gtk_window_present(GTK_WINDOW(m_window));
    return {};
}

Result<bool> GtkShellWindow::is_visible() const
{
    TRY(require_alive());
    return gtk_widget_get_visible(m_window);
}

Result<void> GtkShellWindow::set_position(LogicalPosition position)
{
    TRY(require_alive());
    gtk_window_move(
        GTK_WINDOW(m_window), static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y)));
    return {};
}

Result<void> GtkShellWindow::emit(std::string_view event, nlohmann::ordered_json const& payload)
{
    return m_shell.emit(event, payload);
}

Result<void> GtkShellWindow::set_background_color(Color color)
{
    TRY(require_alive());
    set_window_background_color(color);
    return {};
}

Result<void> GtkShellWindow::set_webview_background_color(Color color)
{
    GdkRGBA rgba { color.red, color.green, color.blue, color.alpha };
    webkit_web_view_set_background_color(m_web_view, &rgba);
    return {};
}

void GtkShellWindow::set_opaque(bool opaque)
{
    if (opaque)
        return;
    // Transparency needs an RGBA visual, chosen before the window is realised.
    GdkScreen* screen = gtk_widget_get_screen(m_window);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    if (visual && !gtk_widget_get_realized(m_window))
        gtk_widget_set_visual(m_window, visual);
    gtk_widget_set_app_paintable(m_window, TRUE);
    if (!m_background)
        m_background = TRANSPARENT_COLOR;
}

void GtkShellWindow::set_has_shadow(bool shadow)
{
    // Undecorated windows get no frame shadow from the window manager; client-side
    // decorations draw theirs through the "decoration" node, switched off here.
    m_has_shadow = shadow;
    if (!shadow) {
        auto* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, "decoration { box-shadow: none; margin: 0; }", -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(m_window), GTK_STYLE_PROVIDER(provider),
            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(provider);
    }
}

void GtkShellWindow::set_window_background_color(Color color)
{
    m_background = color;
    gtk_widget_set_app_paintable(m_window, TRUE);
    gtk_widget_queue_draw(m_window);
}

NativeView* GtkShellWindow::content_view()
{
    if (m_destroyed)
        return nullptr;
    if (!m_content_view)
        m_content_view = std::make_unique<GtkNativeView>(m_content);
    return m_content_view.get();
}

bool GtkShellWindow::create_device_rgb_color_space()
{
    return gtk_widget_get_screen(m_window) != nullptr;
}

bool GtkShellWindow::shows_local_page() const
{
    char const* uri = webkit_web_view_get_uri(m_web_view);
    return uri && std::string_view(uri).starts_with(LOCAL_ORIGIN);
}

void GtkShellWindow::evaluate_script(std::string const& script)
{
    if (!shows_local_page())
        return;
    webkit_web_view_evaluate_javascript(
        m_web_view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The bridge is only for our own pages: a page or frame of any other origin is never
// loaded into our web views.
gboolean GtkShellWindow::on_decide_policy(
    WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view target = uri ? uri : "";
    if (target.starts_with("tessaryn://localhost/") || target == "about:blank")
        return FALSE;
    log::warn(
        TARGET, "Refused to load {} in window {}", target.substr(0, 200), static_cast<GtkShellWindow*>(self)->label());
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self)
{
    auto* window = static_cast<GtkShellWindow*>(self);
    // The close control is hidden, but a window manager's shortcut or a close message from
    // another client still arrives here.
    if (!window->m_config.closable) {
        log::debug(TARGET, "Refused to close window {}", window->label());
        return TRUE;
    }
    WindowEvent event(WindowEvent::Kind::CloseRequested);
    window->m_shell.dispatch_window_event(*window, event);
    // Not prevented: GTK destroys the window.
    return event.close_prevented() ? TRUE : FALSE;
}

void GtkShellWindow::on_destroy(GtkWidget*, gpointer self)
{
    auto* window = static_cast<GtkShellWindow*>(self);
    if (window->m_destroyed)
        return;
    window->m_destroyed = true;
    window->cancel_reveal();
    window->m_content_view.reset();
    WindowEvent destroyed(WindowEvent::Kind::Destroyed);
    window->m_shell.dispatch_window_event(*window, destroyed);
    window->m_shell.forget_window(*window);
}

Result<void> GtkShellWindow::require_alive() const
{
    if (m_destroyed)
        return fail("Window " + m_config.label + " no longer exists");
    return {};
}

gboolean GtkShellWindow::on_draw(GtkWidget* widget, cairo_t* cairo, gpointer self)
{
    auto* window = static_cast<GtkShellWindow*>(self);
    if (window->m_background) {
        auto color = *window->m_background;
        cairo_save(cairo);
        cairo_set_source_rgba(cairo, color.red, color.green, color.blue, color.alpha);
        cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cairo);
        cairo_restore(cairo);
    }
    (void)widget;
    return FALSE;
}

gboolean GtkShellWindow::on_focus(GtkWidget*, GdkEventFocus* event, gpointer self)
{
    auto* window = static_cast<GtkShellWindow*>(self);
    WindowEvent focus(WindowEvent::Kind::Focused, event->in != 0);
    window->m_shell.dispatch_window_event(*window, focus);
    return FALSE;
}

void GtkShellWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self)
{
    auto* window = static_cast<GtkShellWindow*>(self);
    // Only pages of our own scheme get the bridge.
    if (!window->shows_local_page()) {
        log::warn(TARGET, "Ignored a bridge message from a page outside the program in {}", window->label());
        return;
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    G_GNUC_END_IGNORE_DEPRECATIONS
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    if (!text)
        return;
    std::string message(text);
    g_free(text);
    window->m_shell.handle_page_message(*window, std::move(message));
}

}
