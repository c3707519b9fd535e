#pragma once

#include "base/error/error.hpp"

#include <filesystem>
#include <string_view>

namespace tessaryn::platform {

// Opens addresses and shows files the way the desktop does. Linux: xdg-open, and the
// file manager's ShowItems call to reveal an item. Each call starts the program and returns
// without waiting for it; a program that cannot be started is the system's error text.
class Opener {
public:
    virtual ~Opener() = default;
    [[nodiscard]] virtual Result<void> open_url(std::string_view url) = 0;
    [[nodiscard]] virtual Result<void> reveal(std::filesystem::path const& path) = 0;
    // The desktop's accessibility settings (the place where a user grants the program
    // what it needs to watch keys and send the paste keystroke).
    [[nodiscard]] virtual Result<void> open_accessibility_settings() = 0;
};

}
