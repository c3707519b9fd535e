#pragma once

#include <string_view>

namespace tessaryn::platform {

// The system's general pasteboard. Linux: the X11 CLIPBOARD, served by our process.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // False when the pasteboard cannot be had at all.
    [[nodiscard]] virtual bool open() = 0;
    virtual void clear_contents() = 0;
    // False when the text could not be written.
    [[nodiscard]] virtual bool write_string(std::string_view text) = 0;
};

}
