#include "platform/linux/gtk/gtk_pasteboard.hpp"

#include <gtk/gtk.h>

namespace tessaryn::platform {

namespace {

    GtkClipboard* clipboard()
    {
        GdkDisplay* display = gdk_display_get_default();
        return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
    }

    void serve_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer owner)
    {
        auto const* text = &static_cast<GtkPasteboard*>(owner)->served();
        gtk_selection_data_set_text(selection, text->data(), static_cast<gint>(text->size()));
    }

    void lost_ownership(GtkClipboard*, gpointer) { }

}

bool GtkPasteboard::open()
{
    return clipboard() != nullptr;
}

void GtkPasteboard::clear_contents()
{
    if (auto* board = clipboard())
        gtk_clipboard_clear(board);
    m_text.clear();
}

bool GtkPasteboard::write_string(std::string_view text)
{
    auto* board = clipboard();
    if (!board)
        return false;
    m_text.assign(text);
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_text_targets(list, 0);
    int count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gboolean owned
        = gtk_clipboard_set_with_data(board, targets, static_cast<guint>(count), serve_text, lost_ownership, this);
    gtk_target_table_free(targets, count);
    gtk_target_list_unref(list);
    if (owned)
        gtk_clipboard_set_can_store(board, nullptr, 0);
    return owned;
}

}
