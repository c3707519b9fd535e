#pragma once

#include "base/error/error.hpp"

#include <string_view>

namespace tessaryn::platform {

// The system's general pasteboard (the clipboard), and the primary selection that
// xterm-like terminals paste with Shift+Insert. Linux: the CLIPBOARD and PRIMARY
// selections, served by our process (X11) or a helper (Wayland).
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // False when the pasteboard cannot be had at all.
    [[nodiscard]] virtual bool open() = 0;
    virtual void clear_contents() = 0;
    // Why the text could not be written, when it could not.
    [[nodiscard]] virtual Result<void> write_string(std::string_view text) = 0;
    // The same text as the primary selection; false when it could not be set.
    [[nodiscard]] virtual bool write_primary(std::string_view text) = 0;
};

}
