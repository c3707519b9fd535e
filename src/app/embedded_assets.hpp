#pragma once

// The page files compiled into the program (generated at build time from web/dist).

#include "shell/assets.hpp"

#include <span>
#include <string>
#include <vector>

namespace tessaryn::app {

[[nodiscard]] std::span<shell::EmbeddedFile const> embedded_asset_files();
[[nodiscard]] std::vector<std::string> embedded_script_hashes();
// The product icon of the tray (PNG).
[[nodiscard]] std::span<uint8_t const> tray_icon_png();

}
