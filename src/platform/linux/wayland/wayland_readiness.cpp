#include "platform/linux/wayland/wayland_readiness.hpp"

namespace tessaryn::platform::wayland {

FacilityReport wayland_paste_readiness(SessionLayers const& layers)
{
    if (layers.clipboard == ClipboardLayer::GtkWhileFocused)
        return { Readiness::Limited,
            "This desktop lets a program set the clipboard only while one of its windows has the focus.",
            "Install wl-clipboard (the wl-copy program): it sets the clipboard for Tessaryn." };
    if (layers.keystroke == KeystrokeLayer::VirtualKeyboard)
        return { Readiness::Ready, "Ctrl+V is sent through the compositor's virtual keyboard.", "" };
    return { Readiness::Limited,
        "Ctrl+V is sent through the desktop portal's remote desktop permission, which the desktop asks for at start "
        "(at every start where its portal keeps no answer).",
        "Allow the permission when the desktop asks; otherwise the text stays on the clipboard for Ctrl+V by hand." };
}

}
