#pragma once

#include "platform/pasteboard.hpp"

#include <string>

namespace tessaryn::platform {

// The general pasteboard as the X11 CLIPBOARD selection, owned and served by our process
// through GTK for as long as it runs (there may be no clipboard manager to take it
// over). Main thread only, after gtk_init.
class GtkPasteboard final : public Pasteboard {
public:
    [[nodiscard]] bool open() override;
    void clear_contents() override;
    [[nodiscard]] bool write_string(std::string_view text) override;

    [[nodiscard]] std::string const& served() const { return m_text; }

private:
    // The text served to other applications until another owner takes the selection.
    std::string m_text;
};

}
