#pragma once

#include "base/error/error.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaryn::updater {

// Replaces the file at `target` (symbolic links resolved) with `contents` so that a
// reader sees either the old file or the new one, never a mix: the bytes go to a
// temporary file in the same folder, get the old file's mode bits, reach the disk, and
// a rename puts them in place. On any failure the old file is untouched and the
// temporary file removed. Error texts end with the system's reason, as
// "Permission denied (os error 13)".
[[nodiscard]] Result<void> replace_file(std::filesystem::path const& target, std::string_view contents);

}
