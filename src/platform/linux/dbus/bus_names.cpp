#include "platform/linux/dbus/bus_names.hpp"

#include <gio/gio.h>

#include <cstring>

namespace tessaryn::platform::linux_impl {

namespace {

    GVariant* call_bus(char const* method, GVariant* parameters, GVariantType const* reply_type, int timeout_ms)
    {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus) {
            if (parameters)
                g_variant_unref(g_variant_ref_sink(parameters));
            return nullptr;
        }
        GVariant* reply
            = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                method, parameters, reply_type, G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, nullptr);
        g_object_unref(bus);
        return reply;
    }

}

std::optional<bool> session_name_has_owner(char const* name, int timeout_ms)
{
    GVariant* reply = call_bus("NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), timeout_ms);
    if (!reply)
        return std::nullopt;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned == TRUE;
}

bool session_name_is_activatable(char const* name, int timeout_ms)
{
    GVariant* reply = call_bus("ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), timeout_ms);
    if (!reply)
        return false;
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    bool found = false;
    char const* listed = nullptr;
    while (!found && g_variant_iter_next(names, "&s", &listed))
        found = std::strcmp(listed, name) == 0;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

}
