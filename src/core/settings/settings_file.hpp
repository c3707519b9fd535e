#pragma once

#include "base/error/error.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::settings {

// The whole file, or none when it is missing or cannot be read.
[[nodiscard]] std::optional<std::string> read_settings_file(std::filesystem::path const& path);

// Writes the text to a new file beside `path` and renames it over `path`, so the file
// holds either the old or the new text at every moment. The new file gets 0666 reduced
// by the file-creation mask.
[[nodiscard]] Result<void> replace_settings_file(std::filesystem::path const& path, std::string_view text);

}
