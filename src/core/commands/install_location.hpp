#pragma once

#include "base/error/error.hpp"

#include <filesystem>
#include <string>

namespace tessaryn {

// The running executable as the system reports it (/proc/self/exe), or the system error.
[[nodiscard]] Result<std::filesystem::path> current_executable_path();

struct InstallLocationStatus {
    bool properly_installed { false };
    std::string current_path;
};

// Properly installed when the path contains "/Applications/" anywhere (case counts); the
// path's text has ill-formed UTF-8 replaced.
[[nodiscard]] InstallLocationStatus install_location_status(std::string const& executable_path);

// What revealing the program shows: the nearest of the path and its parents whose
// extension is exactly "app", else the executable itself.
[[nodiscard]] std::filesystem::path reveal_target(std::filesystem::path const& executable);

}
