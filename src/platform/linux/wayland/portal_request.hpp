#pragma once

// What every desktop-portal conversation shares: the portal's bus name and object, fresh
// handle tokens, the Request object path on which the portal answers a call, and the
// wait for the portal itself. At login the program may start before anything has
// started the portal: the bus starts it for the first caller that lets it, and a portal
// that some session manager starts later is waited for.

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::platform::wayland {

inline constexpr char const* PORTAL = "org.freedesktop.portal.Desktop";
inline constexpr char const* PORTAL_PATH = "/org/freedesktop/portal/desktop";
// Calls to the portal may start it (a portal that was stopped is started again).
inline constexpr GDBusCallFlags PORTAL_CALL_FLAGS = G_DBUS_CALL_FLAGS_NONE;
// How long a conversation waits for the portal to own its name.
inline constexpr std::chrono::seconds PORTAL_START_LIMIT { 15 };

// "tessaryn<pid>_<tag><n>", unique within this process.
[[nodiscard]] std::string next_portal_token(std::string_view tag = {});

// The caller's unique name without ':' and with '.' made '_', under the portal's request path.
[[nodiscard]] std::string portal_request_path(GDBusConnection* bus, std::string const& token);

// Calls `ready` once, on the thread-default main context of the caller, when the portal
// owns its name: at once when it runs, once the bus has started it where it can, or when
// it appears within `limit`. The argument is empty then, or says why the portal is not
// there.
//
//     when_portal_ready(bus, PORTAL_START_LIMIT, [](std::optional<std::string> missing) {
//         if (!missing) create_session();
//     });
void when_portal_ready(
    GDBusConnection* bus, std::chrono::milliseconds limit, std::function<void(std::optional<std::string>)> ready);

}
