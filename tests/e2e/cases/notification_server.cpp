#include "notification_server.hpp"

#include "own_bus.hpp"

namespace tessaryn::e2e {

namespace {

    constexpr char const* NAME = "org.freedesktop.Notifications";
    constexpr int TIMEOUT_MS = 5000;

    constexpr char const* SERVER_XML = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

}

NotificationServer::NotificationServer()
    : m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE))
{
    m_thread = std::thread([this] { run(); });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_started; });
}

NotificationServer::~NotificationServer()
{
    g_main_loop_quit(m_loop);
    m_thread.join();
    close_own_connection(m_bus);
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void NotificationServer::run()
{
    g_main_context_push_thread_default(m_context);
    GDBusConnection* bus = open_own_session_connection();
    bool owned = false;
    if (bus) {
        static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(SERVER_XML, nullptr);
        static GDBusInterfaceVTable const vtable { on_method_call, nullptr, nullptr, {} };
        g_dbus_connection_register_object(
            bus, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, this, nullptr, nullptr);
        owned = request_bus_name(bus, NAME, TIMEOUT_MS) == 1;
    }
    {
        std::lock_guard lock(m_mutex);
        m_bus = bus;
        m_owned = owned;
        m_started = true;
    }
    m_changed.notify_all();
    g_main_loop_run(m_loop);
    g_main_context_pop_thread_default(m_context);
}

void NotificationServer::on_method_call(GDBusConnection*, char const*, char const*, char const*, char const* method,
    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
{
    auto* server = static_cast<NotificationServer*>(self);
    std::string_view name = method;
    if (name == "GetCapabilities") {
        char const* capabilities[] = { "body", nullptr };
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "test-notifications", "tessaryn-tests", "1", "1.2"));
    } else if (name == "CloseNotification") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (name == "Notify") {
        char const* app_name = nullptr;
        char const* summary = nullptr;
        char const* body = nullptr;
        g_variant_get_child(parameters, 0, "&s", &app_name);
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        guint32 id = 0;
        {
            std::lock_guard lock(server->m_mutex);
            server->m_shown.push_back({ app_name, summary, body });
            id = static_cast<guint32>(server->m_shown.size());
        }
        server->m_changed.notify_all();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
    }
}

std::vector<ShownNotification> NotificationServer::shown()
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

bool NotificationServer::wait_for(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_shown.size() >= count; });
}

}
