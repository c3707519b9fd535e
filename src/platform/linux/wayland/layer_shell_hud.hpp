#pragma once

#include <gtk/gtk.h>

namespace tessaryn::platform::wayland {

// Turns a window that has not been shown yet into an overlay layer surface anchored at
// the bottom centre of the output, `bottom_gap` pixels above the bottom edge, that never
// takes the keyboard. False (the window unchanged) when the compositor offers no
// layer-shell or GTK does not run on Wayland.
bool make_bottom_overlay(GtkWindow* window, int bottom_gap);

}
