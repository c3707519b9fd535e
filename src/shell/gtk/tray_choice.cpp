#include "shell/gtk/tray_choice.hpp"

#include "base/log/log.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/gtk_tray.hpp"
#include "shell/gtk/sni_tray.hpp"
#include "shell/gtk/tray_image.hpp"
#include "shell/gtk/waiting_tray.hpp"

#include <gdk/gdkx.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaryn::shell {

namespace {

    constexpr std::string_view TARGET = log::target::SHELL_TRAY;

    bool name_has_owner(GDBusConnection* bus, char const* name)
    {
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (!reply)
            return false;
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned;
    }

    // The tray manager selection of the default screen; empty on a display that is not X11.
    std::string xembed_selection()
    {
        GdkDisplay* display = gdk_display_get_default();
        if (!display || !GDK_IS_X11_DISPLAY(display))
            return {};
        return fmt::format(
            "_NET_SYSTEM_TRAY_S{}", gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display)));
    }

    bool selection_has_owner(std::string const& selection)
    {
        GdkDisplay* display = gdk_display_get_default();
        Display* xdisplay = gdk_x11_display_get_xdisplay(display);
        Atom atom = XInternAtom(xdisplay, selection.c_str(), False);
        return XGetSelectionOwner(xdisplay, atom) != None;
    }

    std::optional<std::shared_ptr<ShellTray>> try_status_notifier(
        GtkShell& shell, TrayConfig const& config, std::vector<std::string>& tried)
    {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!bus) {
            tried.push_back(fmt::format("StatusNotifierItem (no session bus: {})", error ? error->message : "unknown"));
            if (error)
                g_error_free(error);
            return std::nullopt;
        }
        std::optional<std::shared_ptr<ShellTray>> shown;
        if (!name_has_owner(bus, SniTray::WATCHER_NAME)) {
            tried.push_back("StatusNotifierItem (no org.kde.StatusNotifierWatcher on the session bus)");
        } else {
            auto tray = std::make_shared<SniTray>(shell, config, bus);
            if (auto built = tray->build(); built)
                shown = tray;
            else
                tried.push_back("StatusNotifierItem (" + built.error().message() + ")");
        }
        g_object_unref(bus);
        return shown;
    }

}

Result<std::shared_ptr<ShellTray>> build_shell_tray(GtkShell& shell, TrayConfig config)
{
    // An image that cannot be shown fails the tray whichever kind the desktop has.
    TRY_ASSIGN(image, decode_tray_png(config.icon_png));
    g_object_unref(image);

    std::vector<std::string> tried;
    if (auto tray = try_status_notifier(shell, config, tried)) {
        log::info(TARGET, "Tray: StatusNotifierItem, registered with org.kde.StatusNotifierWatcher");
        return *tray;
    }
    auto selection = xembed_selection();
    if (selection.empty()) {
        tried.push_back("XEmbed (not an X11 display)");
    } else if (!selection_has_owner(selection)) {
        tried.push_back("XEmbed (no tray manager owns " + selection + ")");
    } else {
        auto tray = std::make_shared<GtkTray>(shell, std::move(config));
        TRY(tray->build());
        log::info(
            TARGET, "Tray: XEmbed icon, a tray manager owns {}; tried first: {}", selection, fmt::join(tried, ", "));
        return tray;
    }
    // A panel that starts later still gets the icon.
    auto waiting = std::make_shared<WaitingTray>(shell, std::move(config), !selection.empty());
    TRY(waiting->start());
    log::warn(TARGET, "No tray icon is shown yet: tried {}; a panel with a tray that starts later gets it",
        fmt::join(tried, " and "));
    return waiting;
}

}
