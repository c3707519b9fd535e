#include "platform/linux/dbus/secret_service_probe.hpp"

#include <gio/gio.h>

#include <cstring>

namespace tessaryn::platform::linux_impl {

namespace {

    constexpr char const* SECRET_SERVICE_NAME = "org.freedesktop.secrets";
    // A bus that does not answer in this time has no usable provider either.
    constexpr int CALL_TIMEOUT_MS = 5000;

    GVariant* call_bus(GDBusConnection* bus, char const* method, GVariant* parameters, GVariantType const* reply_type)
    {
        return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            method, parameters, reply_type, G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, nullptr);
    }

    bool name_has_owner(GDBusConnection* bus)
    {
        GVariant* reply
            = call_bus(bus, "NameHasOwner", g_variant_new("(s)", SECRET_SERVICE_NAME), G_VARIANT_TYPE("(b)"));
        if (!reply)
            return false;
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned;
    }

    bool name_is_activatable(GDBusConnection* bus)
    {
        GVariant* reply = call_bus(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"));
        if (!reply)
            return false;
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        bool found = false;
        char const* name = nullptr;
        while (!found && g_variant_iter_next(names, "&s", &name))
            found = std::strcmp(name, SECRET_SERVICE_NAME) == 0;
        g_variant_iter_free(names);
        g_variant_unref(reply);
        return found;
    }

}

bool session_has_secret_service()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    bool present = name_has_owner(bus) || name_is_activatable(bus);
    g_object_unref(bus);
    return present;
}

}
