#include "app/session_bus_watch.hpp"

#include "app/startup.hpp"
#include "base/log/log.hpp"
#include "shell/gtk/gtk_shell.hpp"

#include <gio/gio.h>

namespace tessaryn::app {

namespace {

    constexpr std::string_view TARGET = log::target::LIB;

    void on_closed(GDBusConnection*, gboolean, GError* error, gpointer data)
    {
        log::error(TARGET, "The session bus went away ({}); Tessaryn cannot go on without it and quits",
            error ? error->message : "the connection was closed");
        exit_app(*static_cast<shell::AppHandle*>(data), SESSION_BUS_GONE_EXIT_CODE);
    }

}

void watch_session_bus(shell::AppHandle& app)
{
    GApplication* application = shell::single_instance_application(app);
    GDBusConnection* bus = application ? g_application_get_dbus_connection(application) : nullptr;
    if (!bus)
        return;
    // The default on a lost connection is to raise SIGTERM; the handler ends the program instead.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_signal_connect(bus, "closed", G_CALLBACK(on_closed), &app);
}

}
