#pragma once

#include "base/error/error.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaryn {

// What it takes to start this program again: its executable's path and its arguments
// (argv[0] first).
struct ProcessImage {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
};

// Reads /proc/self/exe and /proc/self/cmdline. Capture it at start-up: once an update has
// replaced the executable, /proc/self/exe names the old, deleted file.
[[nodiscard]] Result<ProcessImage> capture_current_process();

}
