#include "core/settings/settings_store.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn {

namespace {

    std::optional<std::string> non_empty_env(char const* name)
    {
        char const* value = std::getenv(name);
        if (!value || !*value)
            return std::nullopt;
        return std::string(value);
    }

    std::optional<std::string> account_home()
    {
        long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
        passwd record {};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) != 0 || !found)
            return std::nullopt;
        if (!found->pw_dir || !*found->pw_dir)
            return std::nullopt;
        return std::string(found->pw_dir);
    }

    // The platform's configuration folder; "." when no home folder can be found.
    std::filesystem::path configuration_folder()
    {
        // The base directory rules ignore a relative XDG_CONFIG_HOME.
        if (auto xdg = non_empty_env("XDG_CONFIG_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
            return *xdg;
        if (auto home = non_empty_env("HOME"))
            return std::filesystem::path(*home) / ".config";
        if (auto home = account_home())
            return std::filesystem::path(*home) / ".config";
        return ".";
    }

}

std::filesystem::path config_path()
{
    return configuration_folder() / "tessaryn" / "config.json";
}

}
