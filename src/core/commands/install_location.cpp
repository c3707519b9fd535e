#include "core/commands/install_location.hpp"

#include "base/system/os_error.hpp"
#include "base/unicode/utf8.hpp"

#include <cerrno>
#include <system_error>

namespace tessaryn {

Result<std::filesystem::path> current_executable_path()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::unexpected(os_error(error.value()));
    return path;
}

InstallLocationStatus install_location_status(std::string const& executable_path)
{
    auto text = replace_ill_formed_utf8(executable_path);
    bool inside = text.find("/Applications/") != std::string::npos;
    return InstallLocationStatus { inside, std::move(text) };
}

std::filesystem::path reveal_target(std::filesystem::path const& executable)
{
    for (auto path = executable; !path.empty(); path = path.parent_path()) {
        if (path.extension() == ".app")
            return path;
        if (path == path.parent_path())
            break;
    }
    return executable;
}

}
