#include "core/settings/settings_file.hpp"

#include "base/system/os_error.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tessaryn::settings {

namespace {

    Result<void> write_all(int fd, std::string_view text)
    {
        while (!text.empty()) {
            ssize_t written = ::write(fd, text.data(), text.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return std::unexpected(os_error(errno));
            if (written == 0)
                return fail("failed to write whole buffer");
            text.remove_prefix(static_cast<size_t>(written));
        }
        return {};
    }

    std::filesystem::path temporary_name(std::filesystem::path const& path)
    {
        static std::atomic<uint64_t> counter { 0 };
        return path.parent_path() / fmt::format(".{}.{}-{}.tmp", path.filename().string(), getpid(), counter++);
    }

    Result<void> write_new_file(std::filesystem::path const& temporary, std::string_view text, FileAccess access)
    {
        mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0)
            return std::unexpected(os_error(errno));
        Result<void> written;
        // The mask may take the owner's bits too; a private file is exactly 0600.
        if (access == FileAccess::OwnerOnly && ::fchmod(fd, 0600) != 0)
            written = std::unexpected(os_error(errno));
        if (written)
            written = write_all(fd, text);
        if (::close(fd) != 0 && written)
            written = std::unexpected(os_error(errno));
        return written;
    }

}

std::optional<std::string> read_settings_file(std::filesystem::path const& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return std::move(text).str();
}

Result<void> replace_settings_file(std::filesystem::path const& path, std::string_view text, FileAccess access)
{
    auto temporary = temporary_name(path);
    auto written = write_new_file(temporary, text, access);
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0)
        written = std::unexpected(os_error(errno));
    if (!written)
        ::unlink(temporary.c_str());
    return written;
}

}
