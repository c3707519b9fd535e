#pragma once

// What every desktop-portal conversation shares: the portal's bus name and object, fresh
// handle tokens, and the Request object path on which the portal answers a call.

#include <gio/gio.h>

#include <string>
#include <string_view>

namespace tessaryn::platform::wayland {

inline constexpr char const* PORTAL = "org.freedesktop.portal.Desktop";
inline constexpr char const* PORTAL_PATH = "/org/freedesktop/portal/desktop";

// "tessaryn<pid>_<tag><n>", unique within this process.
[[nodiscard]] std::string next_portal_token(std::string_view tag = {});

// The caller's unique name without ':' and with '.' made '_', under the portal's request path.
[[nodiscard]] std::string portal_request_path(GDBusConnection* bus, std::string const& token);

}
