#include "platform/linux/wayland/layer_shell_hud.hpp"

#include <gtk-layer-shell.h>

namespace tessaryn::platform::wayland {

bool make_bottom_overlay(GtkWindow* window, int bottom_gap)
{
    if (!window || gtk_widget_get_realized(GTK_WIDGET(window)) || !gtk_layer_is_supported())
        return false;
    gtk_layer_init_for_window(window);
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_OVERLAY);
    gtk_layer_set_namespace(window, "tessaryn-hud");
    // Anchored to the bottom edge only: the compositor centres it horizontally.
    gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_BOTTOM, TRUE);
    gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_BOTTOM, bottom_gap);
    gtk_layer_set_keyboard_interactivity(window, FALSE);
    // A layer surface takes its size from the widget, not the window's default size.
    int width = 0, height = 0;
    gtk_window_get_default_size(window, &width, &height);
    if (width > 0 && height > 0)
        gtk_widget_set_size_request(GTK_WIDGET(window), width, height);
    return true;
}

}
