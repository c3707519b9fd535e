#pragma once

#include "base/error/error.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::settings {

// The whole file, or none when it is missing or cannot be read.
[[nodiscard]] std::optional<std::string> read_settings_file(std::filesystem::path const& path);

// Writes the text to a new file and renames it over `path`, so the file holds either the
// old or the new text at every moment. When `path` is a symbolic link, the file it ends
// at is replaced and the link stays. The new file keeps the replaced file's mode; a first
// one gets 0666 reduced by the file-creation mask. A successful write also removes the
// temporary files that writers which no longer run left behind.
[[nodiscard]] Result<void> replace_settings_file(std::filesystem::path const& path, std::string_view text);

}
