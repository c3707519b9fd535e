#include "platform/linux/wayland/wayland_readiness.hpp"

namespace tessaryn::platform::wayland {

FacilityReport wayland_paste_readiness(SessionLayers const& layers)
{
    if (layers.keystroke == KeystrokeLayer::VirtualKeyboard)
        return { Readiness::Ready, "Ctrl+V is sent through the compositor's virtual keyboard.", "" };
    return { Readiness::Limited,
        "Ctrl+V is sent through the desktop portal's remote desktop permission, which the desktop asks for once.",
        "Allow the permission when the desktop asks; otherwise the text stays on the clipboard for Ctrl+V by hand." };
}

}
