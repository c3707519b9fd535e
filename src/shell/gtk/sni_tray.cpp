#include "shell/gtk/sni_tray.hpp"

#include "base/log/log.hpp"

#include <unistd.h>

namespace tessaryn::shell {

namespace {

    constexpr std::string_view TARGET = log::target::SHELL_TRAY;
    constexpr char const* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
    constexpr int CALL_TIMEOUT_MS = 5000;

    constexpr char const* ITEM_XML = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

    GDBusInterfaceInfo* item_interface()
    {
        static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(ITEM_XML, nullptr);
        return node ? node->interfaces[0] : nullptr;
    }

    GVariant* pixmap_variant(std::vector<ArgbPixmap> const& pixmaps)
    {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
        for (auto const& pixmap : pixmaps) {
            GVariant* bytes = g_variant_new_fixed_array(
                G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), sizeof(uint8_t));
            g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
        }
        return g_variant_builder_end(&builder);
    }

    std::string error_text(GError* error)
    {
        std::string text = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        return text;
    }

}

SniTray::SniTray(AppHandle& app, TrayConfig config, GDBusConnection* bus)
    : m_app(app)
    , m_config(std::move(config))
    , m_bus(G_DBUS_CONNECTION(g_object_ref(bus)))
    , m_menu([this](std::string const& item_id) {
        if (m_config.on_menu_event)
            m_config.on_menu_event(m_app, item_id);
    })
{
}

SniTray::~SniTray()
{
    if (m_watch)
        g_bus_unwatch_name(m_watch);
    if (m_registration)
        g_dbus_connection_unregister_object(m_bus, m_registration);
    // A tray that failed to register leaves no name behind for the watcher to find.
    if (m_owns_name)
        g_dbus_connection_call(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "ReleaseName", g_variant_new("(s)", m_bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr, nullptr);
    g_object_unref(m_bus);
}

Result<void> SniTray::build()
{
    TRY_ASSIGN(image, decode_tray_png(m_config.icon_png));
    m_pixmaps = argb_pixmaps(image, { 16, 22, 24, 32, 48, 64, 128, 256 });
    g_object_unref(image);
    TRY(m_menu.build(m_config.menu));
    TRY(export_item());
    TRY(own_item_name());
    TRY(register_with_watcher());
    m_watch = g_bus_watch_name_on_connection(
        m_bus, WATCHER_NAME, G_BUS_NAME_WATCHER_FLAGS_NONE, on_watcher_appeared, on_watcher_vanished, this, nullptr);
    return {};
}

Result<void> SniTray::export_item()
{
    static GDBusInterfaceVTable const vtable { on_method_call, on_get_property, nullptr, {} };
    GDBusInterfaceInfo* interface = item_interface();
    if (!interface)
        return fail("Failed to describe the StatusNotifierItem interface");
    GError* error = nullptr;
    m_registration = g_dbus_connection_register_object(m_bus, OBJECT_PATH, interface, &vtable, this, nullptr, &error);
    if (!m_registration)
        return fail("Failed to export the StatusNotifierItem: " + error_text(error));
    return {};
}

// The name hosts address the item by: org.kde.StatusNotifierItem-<pid>-<n>.
Result<void> SniTray::own_item_name()
{
    m_bus_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", m_bus_name.c_str(), 4u /* do not queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, &error);
    if (!reply)
        return fail("Failed to own " + m_bus_name + ": " + error_text(error));
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    // 1: primary owner now, 4: already the owner.
    if (result != 1 && result != 4)
        return fail("Failed to own " + m_bus_name + ": the name has another owner");
    m_owns_name = true;
    return {};
}

Result<void> SniTray::register_with_watcher()
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(m_bus, WATCHER_NAME, "/StatusNotifierWatcher", WATCHER_NAME,
        "RegisterStatusNotifierItem", g_variant_new("(s)", m_bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
        CALL_TIMEOUT_MS, nullptr, &error);
    if (!reply)
        return fail("RegisterStatusNotifierItem failed: " + error_text(error));
    g_variant_unref(reply);
    return {};
}

void SniTray::register_again()
{
    g_dbus_connection_call(
        m_bus, WATCHER_NAME, "/StatusNotifierWatcher", WATCHER_NAME, "RegisterStatusNotifierItem",
        g_variant_new("(s)", m_bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
            if (!reply) {
                log::warn(
                    TARGET, "Tray: registering again with the StatusNotifierWatcher failed: {}", error_text(error));
                return;
            }
            g_variant_unref(reply);
            log::info(TARGET, "Tray: registered again with the StatusNotifierWatcher");
        },
        nullptr);
}

void SniTray::on_watcher_appeared(GDBusConnection*, char const*, char const*, gpointer self)
{
    auto* tray = static_cast<SniTray*>(self);
    if (!tray->m_watcher_gone)
        return;
    tray->m_watcher_gone = false;
    tray->register_again();
}

void SniTray::on_watcher_vanished(GDBusConnection*, char const*, gpointer self)
{
    auto* tray = static_cast<SniTray*>(self);
    // With the bus itself gone there is no watcher to wait for (the program says so and quits).
    if (tray->m_watcher_gone || g_dbus_connection_is_closed(tray->m_bus))
        return;
    tray->m_watcher_gone = true;
    log::warn(
        TARGET, "Tray: the StatusNotifierWatcher left the session bus; the item registers again when one returns");
}

Result<void> SniTray::set_tooltip(std::string_view text)
{
    std::string tooltip(text);
    m_app.run_on_main_thread([this, tooltip] {
        m_config.tooltip = tooltip;
        emit_signal("NewToolTip");
        emit_signal("NewTitle");
    });
    return {};
}

bool SniTray::activate_item(std::string_view item_id)
{
    return m_menu.choose(item_id);
}

void SniTray::icon_event(MouseButton button)
{
    if (m_config.on_icon_event)
        m_config.on_icon_event(*this, TrayIconEvent { TrayIconEvent::Kind::Click, button, MouseButtonState::Up });
}

void SniTray::emit_signal(char const* name, GVariant* parameters)
{
    g_dbus_connection_emit_signal(m_bus, nullptr, OBJECT_PATH, ITEM_INTERFACE, name, parameters, nullptr);
}

GVariant* SniTray::property(std::string_view name) const
{
    if (name == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (name == "Id")
        return g_variant_new_string(g_get_prgname() ? g_get_prgname() : m_config.id.c_str());
    // No title of its own: hosts that show one get the tooltip's text, as the XEmbed icon does.
    if (name == "Title")
        return g_variant_new_string(m_config.tooltip.c_str());
    if (name == "Status")
        return g_variant_new_string("Active");
    if (name == "WindowId")
        return g_variant_new_int32(0);
    if (name == "IconPixmap")
        return pixmap_variant(m_pixmaps);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
        return pixmap_variant({});
    if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName")
        return g_variant_new_string("");
    if (name == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", pixmap_variant({}), m_config.tooltip.c_str(), "");
    if (name == "ItemIsMenu")
        return g_variant_new_boolean(FALSE);
    if (name == "Menu")
        return g_variant_new_object_path(SniMenu::OBJECT_PATH);
    return nullptr;
}

GVariant* SniTray::on_get_property(
    GDBusConnection*, char const*, char const*, char const*, char const* name, GError** error, gpointer self)
{
    GVariant* value = static_cast<SniTray*>(self)->property(name);
    if (!value)
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
    return value;
}

void SniTray::on_method_call(GDBusConnection*, char const*, char const*, char const*, char const* method, GVariant*,
    GDBusMethodInvocation* invocation, gpointer self)
{
    auto* tray = static_cast<SniTray*>(self);
    std::string_view name(method);
    // Answered first: the handlers may open windows, and the host should not wait for that.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "Activate")
        tray->icon_event(MouseButton::Left);
    else if (name == "SecondaryActivate")
        tray->icon_event(MouseButton::Middle);
    else if (name == "ContextMenu")
        tray->icon_event(MouseButton::Right);
}

}
