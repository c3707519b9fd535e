#pragma once

#include "platform/linux/wayland/compositor_offer.hpp"
#include "platform/linux/wayland/desktop_session.hpp"

#include <string>

namespace tessaryn::platform::wayland {

// What the layers are chosen from at start.
struct SessionFacts {
    SessionKind session { SessionKind::X11 };
    CompositorOffer offer;
    // An X server next to the compositor (DISPLAY set in a Wayland session).
    bool xwayland { false };
    // Helper programs found on PATH.
    bool wl_copy { false };
    // A compositor answered: GTK runs on it (else on XWayland).
    bool compositor { false };
};

enum class KeyLayer {
    X11, // XGrabKey combinations and the XInput2 bare-modifier monitor
    XWayland, // the same, hearing keys only while an X11 window is in front
    None,
};
enum class KeystrokeLayer {
    XTest,
    VirtualKeyboard,
    // The desktop portal's RemoteDesktop session; without one the text stays on the
    // clipboard ("paste-fallback").
    Portal,
};
enum class ClipboardLayer {
    Gtk,
    DataControl, // wl-copy, from the background
    // wl-copy without data-control (GNOME): a window of its own takes the focus for a
    // moment, sets the selection and gives the focus back.
    WlCopyWindow,
    // GTK on a compositor without data-control: only while a window of ours has the focus.
    GtkWhileFocused,
};
enum class FrontAppLayer {
    X11, // _NET_ACTIVE_WINDOW
    ForeignToplevel, // the compositor's window list: app_id of the activated window
    None, // capture reports no front application; the paste goes to the focused window
};
enum class HudLayer {
    X11Window,
    LayerShell, // an overlay surface with no keyboard interactivity
    PlainWindow, // undecorated and not focusable (an X11 window, through XWayland)
    // Not shown: the compositor gives every window it shows the keyboard focus (GNOME),
    // which the text is to reach.
    Hidden,
};

struct SessionLayers {
    SessionKind session { SessionKind::X11 };
    KeyLayer keys { KeyLayer::X11 };
    KeystrokeLayer keystroke { KeystrokeLayer::XTest };
    ClipboardLayer clipboard { ClipboardLayer::Gtk };
    FrontAppLayer front_app { FrontAppLayer::X11 };
    HudLayer hud { HudLayer::X11Window };
};

// X11 keeps its layers; a Wayland session takes each protocol the compositor offers
// (and whose helper is installed), else the next layer down.
[[nodiscard]] SessionLayers choose_layers(SessionFacts const& facts);

// The start-up log line naming every layer.
[[nodiscard]] std::string describe_layers(SessionLayers const& layers);

// The facts of this process's session: environment, compositor registry, PATH.
[[nodiscard]] SessionFacts probe_session();

}
