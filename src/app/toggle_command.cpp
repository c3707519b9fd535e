#include "app/toggle_command.hpp"

#include "base/log/log.hpp"
#include "core/dictation/recording.hpp"
#include "shell/gtk/gtk_shell.hpp"

#include <gio/gio.h>

#include <fmt/format.h>

#include <cstdio>

namespace tessaryn::app {

namespace {

    constexpr std::string_view TARGET = log::target::LIB;
    // The answer of a program that took the request just before its deadline still has to
    // reach the asker: it waits this much longer.
    constexpr std::chrono::milliseconds ANSWER_MARGIN { 1000 };

    constexpr char const* TOGGLE_XML = R"xml(<node>
  <interface name="com.tessaryn.Toggle">
    <method name="Toggle">
      <arg name="deadline_us" type="x" direction="in"/>
      <arg name="outcome" type="s" direction="out"/>
    </method>
  </interface>
</node>)xml";

    struct ToggleService {
        shell::AppHandle* app;
        ToggleRequestGate gate;
    };

    std::chrono::microseconds monotonic_now()
    {
        return std::chrono::microseconds(g_get_monotonic_time());
    }

    void on_method_call(GDBusConnection*, char const*, char const*, char const*, char const* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* service = static_cast<ToggleService*>(data);
        if (std::string_view(method) != "Toggle" || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(x)"))) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
            return;
        }
        gint64 deadline = 0;
        g_variant_get(parameters, "(x)", &deadline);
        auto now = monotonic_now();
        auto outcome = decide_toggle_request(std::chrono::microseconds(deadline), now, service->gate);
        if (outcome == ToggleOutcome::Late)
            log::warn(TARGET, "🎹 Toggle request from the command line dropped: it came {} ms after its deadline",
                std::chrono::duration_cast<std::chrono::milliseconds>(now - std::chrono::microseconds(deadline))
                    .count());
        else if (outcome == ToggleOutcome::Toggled)
            log::info(TARGET, "🎹 Toggle requested from the command line");
        // The answer goes out first (the bus's own thread sends it): a start that blocks
        // the main thread does not make the asker wait past its deadline.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", toggle_outcome_name(outcome)));
        if (outcome == ToggleOutcome::Toggled)
            toggle_recording(*service->app);
    }

    std::string error_text(GError* error)
    {
        std::string text = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        return text;
    }

    int say(std::string const& text)
    {
        std::fprintf(stderr, "tessaryn --toggle: %s\n", text.c_str());
        return 1;
    }

}

std::string application_object_path(std::string_view identifier)
{
    std::string path = "/";
    for (char c : identifier)
        path += c == '.' ? '/' : c == '-' ? '_' : c;
    return path;
}

char const* toggle_outcome_name(ToggleOutcome outcome)
{
    switch (outcome) {
    case ToggleOutcome::Toggled:
        return "toggled";
    case ToggleOutcome::Late:
        return "late";
    case ToggleOutcome::TooSoon:
        return "too-soon";
    }
    return "late";
}

ToggleOutcome decide_toggle_request(
    std::chrono::microseconds deadline, std::chrono::microseconds now, ToggleRequestGate& gate)
{
    if (now > deadline)
        return ToggleOutcome::Late;
    return gate.accept() ? ToggleOutcome::Toggled : ToggleOutcome::TooSoon;
}

std::string toggle_answer_text(std::string_view outcome)
{
    if (outcome == "toggled")
        return {};
    if (outcome == "late")
        return fmt::format("Tessaryn was busy for more than {} s and dropped the request: nothing was started or "
                           "stopped",
            TOGGLE_DEADLINE.count() / 1000);
    if (outcome == "too-soon")
        return "another toggle came less than 250 ms before, so this one was dropped";
    return fmt::format("the running Tessaryn gave an answer this command does not know ({})", outcome);
}

int request_toggle(std::string_view identifier)
{
    std::string name(identifier);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus)
        return say("no session bus to find Tessaryn on: " + error_text(error));
    auto deadline = monotonic_now() + TOGGLE_DEADLINE;
    auto wait = TOGGLE_DEADLINE + ANSWER_MARGIN;
    GVariant* reply = g_dbus_connection_call_sync(bus, name.c_str(), application_object_path(identifier).c_str(),
        TOGGLE_INTERFACE, "Toggle", g_variant_new("(x)", gint64(deadline.count())), G_VARIANT_TYPE("(s)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<int>(wait.count()), nullptr, &error);
    int status = 0;
    if (reply) {
        char const* outcome = nullptr;
        g_variant_get(reply, "(&s)", &outcome);
        if (auto text = toggle_answer_text(outcome); !text.empty())
            status = say(text);
        g_variant_unref(reply);
    } else if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        g_error_free(error);
        status = say("Tessaryn is not running");
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)) {
        // A program that takes it later finds it past its deadline and drops it.
        g_error_free(error);
        status = say(fmt::format("Tessaryn did not answer within {} s and drops the request: nothing was started or "
                                 "stopped",
            TOGGLE_DEADLINE.count() / 1000));
    } else {
        status = say("the running Tessaryn did not take the request: " + error_text(error));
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

void install_toggle_service(shell::AppHandle& app)
{
    GApplication* application = shell::single_instance_application(app);
    GDBusConnection* bus = application ? g_application_get_dbus_connection(application) : nullptr;
    if (!bus)
        return;
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(TOGGLE_XML, nullptr);
    static GDBusInterfaceVTable const vtable { on_method_call, nullptr, nullptr, {} };
    // Lives as long as the application: the process ends inside its event loop.
    auto* service = new ToggleService { &app, ToggleRequestGate(system_monotonic_clock()) };
    GError* error = nullptr;
    if (!g_dbus_connection_register_object(bus, g_application_get_dbus_object_path(application), node->interfaces[0],
            &vtable, service, nullptr, &error)) {
        log::error(TARGET, "🎹 `tessaryn --toggle` cannot reach this instance: {}", error_text(error));
        delete service;
    }
}

}
