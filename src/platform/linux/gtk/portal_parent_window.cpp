#include "platform/linux/gtk/portal_parent_window.hpp"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

#include <fmt/format.h>

namespace tessaryn::platform {

namespace {

    using Known = std::function<void(std::string)>;

    void name_mapped(GdkWindow* window, Known known)
    {
        if (GDK_IS_X11_WINDOW(window)) {
            known(fmt::format("x11:{:x}", gdk_x11_window_get_xid(window)));
            return;
        }
        if (!GDK_IS_WAYLAND_WINDOW(window)) {
            known("");
            return;
        }
        auto* pending = new Known(std::move(known));
        bool const exporting = gdk_wayland_window_export_handle(
            window,
            [](GdkWindow*, char const* handle, gpointer data) {
                (*static_cast<Known*>(data))(handle ? std::string("wayland:") + handle : std::string());
            },
            pending, [](gpointer data) { delete static_cast<Known*>(data); });
        // Without the compositor's xdg-foreign protocol the callback never comes.
        if (!exporting)
            (*pending)("");
    }

}

void when_portal_parent_known(GtkWindow* window, std::function<void(std::string)> known)
{
    auto* widget = GTK_WIDGET(window);
    if (gtk_widget_get_mapped(widget)) {
        name_mapped(gtk_widget_get_window(widget), std::move(known));
        return;
    }
    struct Waiting {
        Known known;
        gulong handler { 0 };
    };
    auto* waiting = new Waiting { std::move(known) };
    waiting->handler = g_signal_connect_data(
        widget, "map-event", G_CALLBACK(+[](GtkWidget* mapped, GdkEvent*, gpointer data) -> gboolean {
            auto* waiting = static_cast<Waiting*>(data);
            auto known = std::move(waiting->known);
            // Disconnecting frees `waiting`.
            g_signal_handler_disconnect(mapped, waiting->handler);
            name_mapped(gtk_widget_get_window(mapped), std::move(known));
            return FALSE;
        }),
        waiting, [](gpointer data, GClosure*) { delete static_cast<Waiting*>(data); }, GConnectFlags(0));
}

}
