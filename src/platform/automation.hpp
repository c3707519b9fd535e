#pragma once

#include "base/error/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::platform {

// A window of the desktop, as the desktop names it.
struct DesktopWindow {
    // X11: the window id. Wayland: the number this process gave the compositor's handle of
    // the window (unique for the life of the process).
    uint64_t id { 0 };
    // The program's name as the desktop tells it: the WM_CLASS class on X11, the app_id on
    // Wayland; "Tessaryn" for our own windows.
    std::string app;
    // The WM_CLASS instance on X11 ("xterm" for the class "XTerm"); empty on Wayland.
    std::string instance;

    bool operator==(DesktopWindow const&) const = default;
};

// The keys that paste in a window: Ctrl+V, a terminal's Ctrl+Shift+V, or xterm's
// Shift+Insert (which pastes the primary selection).
enum class PasteKeystroke {
    CtrlV,
    CtrlShiftV,
    ShiftInsert,
};

// The desktop automation a dictation needs: the window in front, bringing it back, the
// paste keystroke and typing. Linux: X11 (EWMH and XTest), or a Wayland session's
// protocols and desktop portal. Every call is bounded in time; blocking ones say so.
//
//     auto front = automation.front_window();            // at the start of a recording
//     automation.activate(*front);                       // blocks until it is in front
//     automation.paste(*front, PasteKeystroke::CtrlV);   // an error: nothing was sent
class Automation {
public:
    virtual ~Automation() = default;

    // The window that has the keyboard focus. An error when none has it or the desktop
    // tells no program. A dictation begins here: a session of the desktop's that an
    // earlier dictation could not get is asked for again.
    [[nodiscard]] virtual Result<DesktopWindow> front_window() = 0;

    // Brings exactly that window to the front; returns once the desktop reports it there.
    [[nodiscard]] virtual Result<void> activate(DesktopWindow const& window) = 0;

    // Sends the keystroke to the window, released of any modifier the user holds. Nothing
    // is sent unless that window has the keyboard focus then; the error says why. Without
    // a window the keys go to whichever window has the focus.
    [[nodiscard]] virtual Result<void> paste(std::optional<DesktopWindow> const& window, PasteKeystroke keystroke) = 0;

    // Types the text into the focused window, key by key; an error, before anything is
    // typed, names a character that no key of the layout gives.
    [[nodiscard]] virtual Result<void> type_text(std::string_view text) = 0;
};

[[nodiscard]] constexpr char const* keystroke_name(PasteKeystroke keystroke)
{
    switch (keystroke) {
    case PasteKeystroke::CtrlV:
        return "Ctrl+V";
    case PasteKeystroke::CtrlShiftV:
        return "Ctrl+Shift+V";
    case PasteKeystroke::ShiftInsert:
        return "Shift+Insert";
    }
    return "Ctrl+V";
}

}
