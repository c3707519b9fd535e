#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace tessaryn::platform {

// The window handle a desktop portal takes as the parent of the dialog it shows (so that
// the dialog comes above that window instead of behind it): "wayland:<exported handle>"
// or "x11:<window id in hex>". Called once, on the main thread, when the window is mapped
// (at once if it is), with an empty text where the window cannot be named.
void when_portal_parent_known(GtkWindow* window, std::function<void(std::string)> known);

}
