#include "app/toggle_command.hpp"

#include "base/log/log.hpp"
#include "core/dictation/recording.hpp"
#include "shell/gtk/gtk_shell.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace tessaryn::app {

namespace {

    constexpr char const* TARGET = "tessaryn_lib";
    constexpr int REQUEST_TIMEOUT_MS = 2000;

    struct ToggleActionData {
        shell::AppHandle* app;
        ToggleRequestGate gate;
    };

    void on_toggle_action(GSimpleAction*, GVariant*, gpointer data)
    {
        auto* action = static_cast<ToggleActionData*>(data);
        if (!action->gate.accept())
            return;
        log::info(TARGET, "🎹 Toggle requested from the command line");
        toggle_recording(*action->app);
    }

}

std::string application_object_path(std::string_view identifier)
{
    std::string path = "/";
    for (char c : identifier)
        path += c == '.' ? '/' : c == '-' ? '_' : c;
    return path;
}

int request_toggle(std::string_view identifier)
{
    std::string name(identifier);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "tessaryn --toggle: no session bus to find Tessaryn on: %s\n", error->message);
        g_error_free(error);
        return 1;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, name.c_str(), application_object_path(identifier).c_str(),
        "org.gtk.Actions", "Activate",
        g_variant_new("(s@av@a{sv})", TOGGLE_ACTION, g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
            g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
        nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, REQUEST_TIMEOUT_MS, nullptr, &error);
    int status = 0;
    if (reply) {
        g_variant_unref(reply);
    } else {
        bool absent = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
            || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
        if (absent)
            std::fprintf(stderr, "tessaryn --toggle: Tessaryn is not running\n");
        else
            std::fprintf(
                stderr, "tessaryn --toggle: the running Tessaryn did not take the request: %s\n", error->message);
        g_error_free(error);
        status = 1;
    }
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return status;
}

ToggleRequestGate::ToggleRequestGate(MonotonicClock clock)
    : m_clock(std::move(clock))
{
}

bool ToggleRequestGate::accept()
{
    auto now = m_clock();
    if (m_last && (now < *m_last || now - *m_last < BARE_MODIFIER_DEBOUNCE))
        return false;
    m_last = now;
    return true;
}

void install_toggle_action(shell::AppHandle& app)
{
    auto* gtk = shell::as_gtk_shell(app);
    if (!gtk || !gtk->gtk_application())
        return;
    GSimpleAction* action = g_simple_action_new(TOGGLE_ACTION, nullptr);
    // Lives as long as the application: the process ends inside its event loop.
    auto* data = new ToggleActionData { &app, ToggleRequestGate(system_monotonic_clock()) };
    g_signal_connect(action, "activate", G_CALLBACK(on_toggle_action), data);
    g_action_map_add_action(G_ACTION_MAP(gtk->gtk_application()), G_ACTION(action));
    g_object_unref(action);
}

}
