#include "platform/linux/gtk/own_window_focus.hpp"

#include <gtk/gtk.h>

namespace tessaryn::platform {

bool own_window_has_focus()
{
    GList* windows = gtk_window_list_toplevels();
    bool focused = false;
    for (GList* item = windows; item && !focused; item = item->next)
        focused = gtk_window_has_toplevel_focus(GTK_WINDOW(item->data));
    g_list_free(windows);
    return focused;
}

}
