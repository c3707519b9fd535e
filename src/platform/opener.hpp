#pragma once

#include "core/error/error.hpp"

#include <filesystem>
#include <string_view>

namespace tessaryn::platform {

// Opens addresses and shows files the way the desktop does. Linux: xdg-open, and the
// file manager's ShowItems call to reveal an item.
class Opener {
public:
    virtual ~Opener() = default;
    virtual Result<void> open_url(std::string_view url) = 0;
    virtual Result<void> reveal(std::filesystem::path const& path) = 0;
};

}
