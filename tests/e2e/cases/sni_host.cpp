#include "sni_host.hpp"

#include "own_bus.hpp"

namespace tessaryn::e2e {

namespace {

    constexpr char const* WATCHER = "org.kde.StatusNotifierWatcher";
    constexpr int TIMEOUT_MS = 10000;

    constexpr char const* WATCHER_XML = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

    nlohmann::json to_json(GVariant* value)
    {
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            return g_variant_get_string(value, nullptr);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
            return static_cast<bool>(g_variant_get_boolean(value));
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
            return g_variant_get_int32(value);
        gchar* text = g_variant_print(value, FALSE);
        nlohmann::json printed = text;
        g_free(text);
        return printed;
    }

    // (ia{sv}av) into a tree.
    MenuNode to_node(GVariant* layout)
    {
        MenuNode node;
        GVariant* properties = nullptr;
        GVariant* children = nullptr;
        g_variant_get(layout, "(i@a{sv}@av)", &node.id, &properties, &children);
        node.properties = nlohmann::json::object();
        GVariantIter iter;
        char const* key = nullptr;
        GVariant* value = nullptr;
        g_variant_iter_init(&iter, properties);
        while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
            node.properties[key] = to_json(value);
            g_variant_unref(value);
        }
        g_variant_iter_init(&iter, children);
        GVariant* child = nullptr;
        while (g_variant_iter_next(&iter, "v", &child)) {
            node.children.push_back(to_node(child));
            g_variant_unref(child);
        }
        g_variant_unref(properties);
        g_variant_unref(children);
        return node;
    }

}

SniHost::SniHost(Registrations registrations)
    : m_registrations(registrations)
    , m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE))
{
    m_thread = std::thread([this] { run(); });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_started; });
    if (m_bus)
        own_watcher_name();
}

SniHost::~SniHost()
{
    g_main_loop_quit(m_loop);
    m_thread.join();
    close_own_connection(m_bus);
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void SniHost::run()
{
    g_main_context_push_thread_default(m_context);
    // A connection of its own, so that leaving the name is a watcher quitting.
    GDBusConnection* bus = open_own_session_connection();
    if (bus) {
        static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(WATCHER_XML, nullptr);
        static GDBusInterfaceVTable const vtable { on_method_call, on_get_property, nullptr, {} };
        g_dbus_connection_register_object(
            bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_connection_signal_subscribe(bus, nullptr, "org.kde.StatusNotifierItem", nullptr, nullptr, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
    }
    {
        std::lock_guard lock(m_mutex);
        m_bus = bus;
        m_started = true;
    }
    m_changed.notify_all();
    g_main_loop_run(m_loop);
    g_main_context_pop_thread_default(m_context);
}

bool SniHost::own_watcher_name()
{
    auto result = request_bus_name(m_bus, WATCHER, TIMEOUT_MS);
    m_owned = result == 1 || result == 4;
    return m_owned;
}

void SniHost::release_watcher_name()
{
    GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", WATCHER), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, TIMEOUT_MS, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
    m_owned = false;
}

void SniHost::on_method_call(GDBusConnection*, char const* sender, char const*, char const*, char const* method,
    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
{
    auto* host = static_cast<SniHost*>(self);
    if (std::string_view(method) == "RegisterStatusNotifierItem" && host->m_registrations == Registrations::Refuse) {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.DBus.Error.Failed", "this watcher takes no items");
        return;
    }
    if (std::string_view(method) == "RegisterStatusNotifierItem") {
        char const* service = nullptr;
        g_variant_get(parameters, "(&s)", &service);
        // A path means the sender itself; a name means its /StatusNotifierItem.
        SniItem item = service[0] == '/' ? SniItem { sender, service } : SniItem { service, "/StatusNotifierItem" };
        {
            std::lock_guard lock(host->m_mutex);
            host->m_items.push_back(item);
        }
        host->m_changed.notify_all();
        g_dbus_connection_emit_signal(g_dbus_method_invocation_get_connection(invocation), nullptr,
            "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
            g_variant_new("(s)", (item.bus_name + item.path).c_str()), nullptr);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* SniHost::on_get_property(
    GDBusConnection*, char const*, char const*, char const*, char const* name, GError**, gpointer self)
{
    auto* host = static_cast<SniHost*>(self);
    std::string_view property(name);
    if (property == "IsStatusNotifierHostRegistered")
        return g_variant_new_boolean(TRUE);
    if (property == "ProtocolVersion")
        return g_variant_new_int32(0);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    std::lock_guard lock(host->m_mutex);
    for (auto const& item : host->m_items)
        g_variant_builder_add(&builder, "s", (item.bus_name + item.path).c_str());
    return g_variant_builder_end(&builder);
}

void SniHost::on_signal(
    GDBusConnection*, char const*, char const*, char const*, char const* member, GVariant*, gpointer self)
{
    auto* host = static_cast<SniHost*>(self);
    {
        std::lock_guard lock(host->m_mutex);
        ++host->m_signals[member];
    }
    host->m_changed.notify_all();
}

std::optional<SniItem> SniHost::wait_for_item(std::chrono::milliseconds timeout, size_t from)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [&] { return m_items.size() > from; }))
        return std::nullopt;
    return m_items[from];
}

size_t SniHost::registration_count()
{
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

size_t SniHost::signal_count(std::string const& member)
{
    std::lock_guard lock(m_mutex);
    auto found = m_signals.find(member);
    return found == m_signals.end() ? 0 : found->second;
}

GVariant* SniHost::property(SniItem const& item, char const* name)
{
    GVariant* reply = g_dbus_connection_call_sync(m_bus, item.bus_name.c_str(), item.path.c_str(),
        "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, TIMEOUT_MS, nullptr, nullptr);
    if (!reply)
        return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

std::optional<std::string> SniHost::string_property(SniItem const& item, char const* name)
{
    GVariant* value = property(item, name);
    if (!value)
        return std::nullopt;
    std::optional<std::string> text;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH))
        text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    return text;
}

std::optional<std::string> SniHost::tooltip_title(SniItem const& item)
{
    GVariant* value = property(item, "ToolTip");
    if (!value)
        return std::nullopt;
    std::optional<std::string> title;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
        char const* text = nullptr;
        g_variant_get(value, "(&s@a(iiay)&s&s)", nullptr, nullptr, &text, nullptr);
        title = text;
    }
    g_variant_unref(value);
    return title;
}

bool SniHost::call_item(SniItem const& item, char const* method, GVariant* parameters)
{
    GVariant* reply
        = g_dbus_connection_call_sync(m_bus, item.bus_name.c_str(), item.path.c_str(), "org.kde.StatusNotifierItem",
            method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, TIMEOUT_MS, nullptr, nullptr);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

std::string SniHost::menu_path(SniItem const& item)
{
    return string_property(item, "Menu").value_or("");
}

std::optional<MenuNode> SniHost::menu_layout(SniItem const& item)
{
    auto path = menu_path(item);
    if (path.empty())
        return std::nullopt;
    GVariant* reply = g_dbus_connection_call_sync(m_bus, item.bus_name.c_str(), path.c_str(), "com.canonical.dbusmenu",
        "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), G_VARIANT_TYPE("(u(ia{sv}av))"),
        G_DBUS_CALL_FLAGS_NONE, TIMEOUT_MS, nullptr, nullptr);
    if (!reply)
        return std::nullopt;
    GVariant* layout = g_variant_get_child_value(reply, 1);
    MenuNode root = to_node(layout);
    g_variant_unref(layout);
    g_variant_unref(reply);
    return root;
}

std::optional<std::string> SniHost::menu_event(SniItem const& item, int id, char const* event_id)
{
    auto path = menu_path(item);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(m_bus, item.bus_name.c_str(), path.c_str(), "com.canonical.dbusmenu",
        "Event", g_variant_new("(isvu)", id, event_id, g_variant_new_string(""), static_cast<guint32>(0)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, TIMEOUT_MS, nullptr, &error);
    if (reply) {
        g_variant_unref(reply);
        return std::nullopt;
    }
    std::string text = error ? error->message : "no answer";
    if (error)
        g_error_free(error);
    return text;
}

}
