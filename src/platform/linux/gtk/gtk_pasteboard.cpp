#include "platform/linux/gtk/gtk_pasteboard.hpp"

#include "platform/linux/gtk/own_window_focus.hpp"

#include <gdk/gdkwayland.h>
#include <gtk/gtk.h>

namespace tessaryn::platform {

namespace {

    GtkClipboard* selection(GdkAtom atom)
    {
        GdkDisplay* display = gdk_display_get_default();
        return display ? gtk_clipboard_get_for_display(display, atom) : nullptr;
    }

    void serve_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer owner)
    {
        auto const& text = static_cast<GtkPasteboard::Served*>(owner)->text;
        gtk_selection_data_set_text(selection, text.data(), static_cast<gint>(text.size()));
    }

    void lost_ownership(GtkClipboard*, gpointer) { }

    // A Wayland compositor takes a selection only from the client that has the keyboard
    // focus, and refuses it silently otherwise: a refusal is told here instead.
    bool may_set_selection(GdkDisplay* display)
    {
        return !GDK_IS_WAYLAND_DISPLAY(display) || own_window_has_focus();
    }

    Result<void> own(GtkPasteboard::Served& served, std::string_view text)
    {
        auto* board = selection(served.selection);
        if (!board)
            return fail("There is no display to own a selection on");
        if (!may_set_selection(gtk_clipboard_get_display(board)))
            return fail("The compositor gives a selection only to the window with the keyboard focus");
        served.text.assign(text);
        GtkTargetList* list = gtk_target_list_new(nullptr, 0);
        gtk_target_list_add_text_targets(list, 0);
        int count = 0;
        GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
        gboolean owned = gtk_clipboard_set_with_data(
            board, targets, static_cast<guint>(count), serve_text, lost_ownership, &served);
        gtk_target_table_free(targets, count);
        gtk_target_list_unref(list);
        if (!owned)
            return fail("GTK could not take the selection");
        gtk_clipboard_set_can_store(board, nullptr, 0);
        return {};
    }

}

bool GtkPasteboard::open()
{
    return selection(GDK_SELECTION_CLIPBOARD) != nullptr;
}

void GtkPasteboard::clear_contents()
{
    if (auto* board = selection(GDK_SELECTION_CLIPBOARD))
        gtk_clipboard_clear(board);
    m_clipboard.text.clear();
}

Result<void> GtkPasteboard::write_string(std::string_view text)
{
    return own(m_clipboard, text);
}

bool GtkPasteboard::write_primary(std::string_view text)
{
    return own(m_primary, text).has_value();
}

}
