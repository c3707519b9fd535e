#include "core/whisper_model/model_paths.hpp"

#include "core/whisper_model/model_files.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace tessaryn {

namespace {

    // The folder the XDG base directory rules name for user data; a relative
    // XDG_DATA_HOME is ignored, as the rules require.
    std::optional<std::filesystem::path> data_home()
    {
        if (char const* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
            return std::filesystem::path(xdg);
        if (char const* home = std::getenv("HOME"); home && *home)
            return std::filesystem::path(home) / ".local" / "share";
        std::vector<char> buffer(16384);
        passwd record {};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
            && *found->pw_dir)
            return std::filesystem::path(found->pw_dir) / ".local" / "share";
        return std::nullopt;
    }

}

Result<std::filesystem::path> models_dir()
{
    auto base = data_home();
    if (!base)
        return fail("Could not locate Application Support directory");
    return *base / "Tessaryn" / "models";
}

Result<std::filesystem::path> model_path()
{
    TRY_ASSIGN(folder, models_dir());
    return folder / MODEL_FILE_NAME;
}

std::filesystem::path partial_model_path(std::filesystem::path const& folder)
{
    return folder / (std::string(MODEL_FILE_NAME) + ".partial");
}

bool anything_at(std::filesystem::path const& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

}
