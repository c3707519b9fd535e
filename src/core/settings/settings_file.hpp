#pragma once

#include "base/error/error.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::settings {

// The whole file, or none when it is missing, cannot be read or is not a regular file.
// A file larger than 64 MiB is not read at all: none, with one warning.
[[nodiscard]] std::optional<std::string> read_settings_file(std::filesystem::path const& path);

enum class FileAccess {
    // 0666 reduced by the file-creation mask for a new file; a replaced file keeps its mode.
    Shared,
    // 0600 exactly, whatever the mask.
    OwnerOnly,
};

// Writes the text to a new file and renames it over `path`, so the file holds either the
// old or the new text at every moment. A shared file is written where a chain of symbolic
// links at `path` ends, so the links stay, when the chain ends at a regular file or at
// nothing; any other end (a device, a FIFO, a folder) is refused and nothing changes. A
// private file replaces a link at `path` instead of following it. A successful write
// also removes the temporary files that writers which no longer run left behind.
[[nodiscard]] Result<void> replace_settings_file(
    std::filesystem::path const& path, std::string_view text, FileAccess access = FileAccess::Shared);

}
