#pragma once

namespace tessaryn::platform {

// Where the desktop lets a key the program watches or has registered be heard.
enum class KeyReach {
    // Whichever window is in front.
    AllWindows,
    // Only while an X11 window is in front: XWayland in a Wayland session.
    X11WindowsOnly,
    // The desktop was asked and has not answered yet.
    Asking,
    // The desktop holds the shortcut, but no key is assigned to it yet (its shortcut
    // settings offer the key as a default the user has to switch on).
    NoKeyAssigned,
    // Not heard at all.
    Nowhere,
};

}
