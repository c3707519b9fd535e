#include "platform/linux/dbus/bus_readiness.hpp"

#include "platform/linux/dbus/bus_names.hpp"
#include "platform/linux/dbus/secret_service_probe.hpp"

#include <optional>
#include <string>

namespace tessaryn::platform {

namespace {

    constexpr int CALL_TIMEOUT_MS = 1500;

    std::optional<bool> name_has_owner(char const* name)
    {
        return linux_impl::session_name_has_owner(name, CALL_TIMEOUT_MS);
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
    // The same test that chooses the store at each use, so the row says where keys go now.
    if (linux_impl::session_has_secret_service())
        return { Readiness::Ready, "API keys are kept in the desktop's keyring (Secret Service).", "" };
    return { Readiness::Limited,
        "No keyring on the session bus: API keys are kept in secrets.json in the settings folder, readable only by "
        "you.",
        "To keep them in a keyring, start the desktop's keyring (for example gnome-keyring-daemon): the keys move "
        "there at their next use." };
}

}
