#pragma once

// What a person and the window manager do to windows, through Xlib and XTest, for the
// end-to-end tests. Window ids are the "0x…" text that xwininfo prints.

#include <string>

namespace tessaryn::e2e {

// A click of the first button at a point of the screen.
void click_at(int x, int y);
// The window manager's close, as `wmctrl -c` asks for it: _NET_CLOSE_WINDOW to the root.
void request_close_from_window_manager(std::string const& window);
// The close message a window manager sends on Alt+F4: WM_DELETE_WINDOW to the client.
void send_delete_window(std::string const& window);
// Activates a window through the window manager, as a click on its taskbar entry would.
void activate_window(std::string const& window);
// _NET_ACTIVE_WINDOW of the root ("0x0" for none).
[[nodiscard]] std::string active_window_id();
// Whether the keyboard focus is on the window or inside it.
[[nodiscard]] bool holds_focus(std::string const& window);

}
