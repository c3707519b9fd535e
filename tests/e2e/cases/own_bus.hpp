#pragma once

// A session-bus connection of a test service's own (so that closing it is the service
// quitting), and asking the bus for a well-known name on it.

#include <gio/gio.h>

#include <cstdint>

namespace tessaryn::e2e {

// A new connection to the session bus, or null when there is none.
[[nodiscard]] GDBusConnection* open_own_session_connection();

// RequestName with DBUS_NAME_FLAG_DO_NOT_QUEUE; the bus's answer code (1: now the owner,
// 4: already the owner), 0 when the bus did not answer.
uint32_t request_bus_name(GDBusConnection* bus, char const* name, int timeout_ms);

// Closes and drops the connection (null is fine).
void close_own_connection(GDBusConnection* bus);

}
