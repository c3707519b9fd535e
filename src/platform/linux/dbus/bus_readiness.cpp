#include "platform/linux/dbus/bus_readiness.hpp"

#include "platform/linux/dbus/secret_service_probe.hpp"

#include <gio/gio.h>

#include <optional>
#include <string>

namespace tessaryn::platform {

namespace {

    constexpr int CALL_TIMEOUT_MS = 1500;

    // Whether a name has an owner on the session bus; none when there is no bus at all.
    std::optional<bool> name_has_owner(char const* name)
    {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            g_clear_error(&error);
            return std::nullopt;
        }
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, &error);
        g_object_unref(bus);
        if (!reply) {
            g_clear_error(&error);
            return std::nullopt;
        }
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned == TRUE;
    }

}

FacilityReport bus_tray_readiness(std::function<bool()> const& xembed_available)
{
    if (name_has_owner("org.kde.StatusNotifierWatcher").value_or(false))
        return { Readiness::Ready, "The panel shows a StatusNotifierItem icon.", "" };
    if (xembed_available && xembed_available())
        return { Readiness::Ready, "The panel's XEmbed system tray shows the icon.", "" };
    return { Readiness::Missing, "No tray on this desktop: closing the window quits.",
        "Add a system tray or status notifier area to the panel (GNOME: the AppIndicator extension)." };
}

FacilityReport bus_secrets_readiness()
{
    // The same test that chooses the store at start, so the row says where keys really go.
    if (linux_impl::session_has_secret_service())
        return { Readiness::Ready, "API keys are kept in the desktop's keyring (Secret Service).", "" };
    return { Readiness::Limited,
        "No keyring on the session bus: API keys are kept in secrets.json in the settings folder, readable only by "
        "you.",
        "To keep them in a keyring, start the desktop's keyring (for example gnome-keyring-daemon) and restart "
        "Tessaryn." };
}

}
