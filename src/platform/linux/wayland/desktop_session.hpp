#pragma once

#include <string>

namespace tessaryn::platform::wayland {

enum class SessionKind {
    X11,
    Wayland,
};

// The variables a desktop session announces itself by.
struct SessionVariables {
    std::string wayland_display; // WAYLAND_DISPLAY
    std::string session_type; // XDG_SESSION_TYPE
    std::string x11_display; // DISPLAY
};

[[nodiscard]] SessionVariables session_variables_from_environment();

// A compositor socket makes a Wayland session; a session that calls itself "wayland"
// is one too (GTK then finds the compositor's default socket). Anything else, including
// no desktop at all, keeps the X11 layers.
[[nodiscard]] SessionKind detect_session(SessionVariables const& variables);

[[nodiscard]] char const* session_name(SessionKind kind);

}
