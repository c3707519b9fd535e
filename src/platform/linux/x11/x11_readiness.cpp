#include "platform/linux/x11/x11_readiness.hpp"

#include "platform/linux/x11/x11_display.hpp"

#include <X11/extensions/XTest.h>
#include <fmt/format.h>

#include <cstdlib>
#include <string>

namespace tessaryn::platform {

namespace {

    bool wayland_session()
    {
        return std::getenv("WAYLAND_DISPLAY") != nullptr;
    }

    constexpr char const* X11_SESSION_FIX
        = "Choose an X11 (Xorg) session on the login screen for a hotkey and a paste that work in every program.";

    FacilityReport no_display(char const* what)
    {
        if (wayland_session())
            return { Readiness::Missing, fmt::format("A Wayland session without X11: {}.", what), X11_SESSION_FIX };
        return { Readiness::Missing, fmt::format("No X11 display to connect to: {}.", what),
            "Start Tessaryn from the desktop session, where DISPLAY is set." };
    }

}

FacilityReport x11_paste_readiness()
{
    auto display = X11Display::open();
    if (!display)
        return no_display("the paste keystroke cannot be sent");
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display->get(), &event, &error, &major, &minor))
        return { Readiness::Missing, "The X server has no XTest extension: Ctrl+V cannot be sent for you.",
            "The text stays on the clipboard: press Ctrl+V yourself, or use an X server with XTest." };
    if (wayland_session())
        return { Readiness::Limited, "Under Wayland (XWayland) Ctrl+V reaches only X11 programs.", X11_SESSION_FIX };
    return { Readiness::Ready, "Ctrl+V is sent with the XTest extension.", "" };
}

bool xembed_tray_available()
{
    auto display = X11Display::open();
    if (!display)
        return false;
    auto name = fmt::format("_NET_SYSTEM_TRAY_S{}", DefaultScreen(display->get()));
    return XGetSelectionOwner(display->get(), display->atom(name.c_str())) != None;
}

}
