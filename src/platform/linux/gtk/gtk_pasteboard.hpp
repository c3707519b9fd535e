#pragma once

#include "platform/pasteboard.hpp"

#include <gdk/gdk.h>

#include <string>

namespace tessaryn::platform {

// The general pasteboard as the CLIPBOARD selection (and the primary selection as
// PRIMARY), owned and served by our process through GTK for as long as it runs (there
// may be no clipboard manager to take it over). Main thread only, after gtk_init.
class GtkPasteboard final : public Pasteboard {
public:
    [[nodiscard]] bool open() override;
    void clear_contents() override;
    [[nodiscard]] Result<void> write_string(std::string_view text) override;
    [[nodiscard]] bool write_primary(std::string_view text) override;

    // The text served for a selection until another owner takes it.
    struct Served {
        GdkAtom selection;
        std::string text;
    };

private:
    Served m_clipboard { GDK_SELECTION_CLIPBOARD, {} };
    Served m_primary { GDK_SELECTION_PRIMARY, {} };
};

}
