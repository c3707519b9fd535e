#include "platform/linux/wayland/desktop_session.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tessaryn::platform::wayland {

namespace {

    std::string variable(char const* name)
    {
        char const* value = std::getenv(name);
        return value ? value : "";
    }

    std::string lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    }

}

SessionVariables session_variables_from_environment()
{
    return { variable("WAYLAND_DISPLAY"), variable("XDG_SESSION_TYPE"), variable("DISPLAY") };
}

SessionKind detect_session(SessionVariables const& variables)
{
    if (!variables.wayland_display.empty())
        return SessionKind::Wayland;
    if (lower(variables.session_type) == "wayland")
        return SessionKind::Wayland;
    return SessionKind::X11;
}

char const* session_name(SessionKind kind)
{
    return kind == SessionKind::Wayland ? "wayland" : "x11";
}

}
