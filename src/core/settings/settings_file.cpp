#include "core/settings/settings_file.hpp"

#include "base/log/log.hpp"
#include "base/system/os_error.hpp"
#include "base/system/owned_fd.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

namespace tessaryn::settings {

namespace {

    // As many links as the kernel follows in one path lookup.
    constexpr int MAX_LINKS = 40;
    // A settings file holds a few kilobytes. One far larger is not a settings file, and
    // reading it whole would hold every reader and writer for as long as that takes.
    constexpr off_t MAX_SETTINGS_BYTES = off_t(64) << 20;

    void warn_too_large(std::filesystem::path const& path)
    {
        log::warn(log::target::LIB, "{} is larger than {} MiB, so it is not read: the settings are the defaults",
            path.string(), MAX_SETTINGS_BYTES >> 20);
    }

    // The rest of the file, or none when it cannot be read or grows past the limit.
    std::optional<std::string> read_bounded(int fd, size_t expected, std::filesystem::path const& path)
    {
        std::string text;
        text.reserve(expected);
        char block[1 << 16];
        for (;;) {
            ssize_t got = ::read(fd, block, sizeof block);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                return text;
            if (text.size() + static_cast<size_t>(got) > static_cast<size_t>(MAX_SETTINGS_BYTES)) {
                warn_too_large(path);
                return std::nullopt;
            }
            text.append(block, static_cast<size_t>(got));
        }
    }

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

    // The file a write must replace: `path` itself, or where its chain of symbolic links
    // ends (a file that may not exist yet), so the links stay links. A chain that ends at
    // anything but a regular file is refused: the rename would put the settings in place
    // of a device, a FIFO or a folder wherever the link points (as root, /dev/zero).
    Result<std::filesystem::path> final_target(std::filesystem::path path)
    {
        for (int links = 0; links <= MAX_LINKS; ++links) {
            struct stat status { };
            if (::lstat(path.c_str(), &status) != 0) {
                if (errno == ENOENT)
                    return path;
                return std::unexpected(os_error(errno));
            }
            if (!S_ISLNK(status.st_mode)) {
                if (links > 0 && !S_ISREG(status.st_mode))
                    return fail(fmt::format("the link ends at {}, which is not a regular file", path.string()));
                return path;
            }
            std::error_code error;
            auto link = std::filesystem::read_symlink(path, error);
            if (error)
                return std::unexpected(os_error(error.value()));
            path = link.is_absolute() ? link : path.parent_path() / link;
        }
        return std::unexpected(os_error(ELOOP));
    }

    // The permission bits of the regular file the new text replaces, if there is one.
    std::optional<mode_t> existing_mode(std::filesystem::path const& target)
    {
        struct stat status { };
        if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return std::nullopt;
        return status.st_mode & 07777;
    }

    // ".config.json." then "<pid>-<n>.tmp": the pid tells later writers whose it is.
    std::string temporary_prefix(std::filesystem::path const& target)
    {
        return fmt::format(".{}.", target.filename().string());
    }

    std::filesystem::path temporary_name(std::filesystem::path const& target)
    {
        static std::atomic<uint64_t> counter { 0 };
        return target.parent_path() / fmt::format("{}{}-{}.tmp", temporary_prefix(target), getpid(), counter++);
    }

    Result<void> write_new_file(
        std::filesystem::path const& temporary, std::string_view text, std::optional<mode_t> mode)
    {
        // A new file gets 0666 less the file-creation mask; a given mode is set exactly (and
        // asked for at creation too, so a private file is never wider for a moment).
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? (*mode & 0777) : 0666);
        if (fd < 0)
            return std::unexpected(os_error(errno));
        Result<void> written;
        if (mode && ::fchmod(fd, *mode) != 0)
            written = std::unexpected(os_error(errno));
        if (written)
            written = write_all(fd, text);
        if (::close(fd) != 0 && written)
            written = std::unexpected(os_error(errno));
        return written;
    }

    // The writer's pid in a temporary's name, "<prefix><pid>-<n>.tmp".
    std::optional<pid_t> writer_of(std::string_view name, std::string_view prefix)
    {
        if (!name.starts_with(prefix) || !name.ends_with(".tmp"))
            return std::nullopt;
        name.remove_prefix(prefix.size());
        name.remove_suffix(4);
        auto dash = name.find('-');
        if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size())
            return std::nullopt;
        pid_t pid = 0;
        auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
        if (error != std::errc() || end != name.data() + dash || pid <= 0)
            return std::nullopt;
        auto counter = name.substr(dash + 1);
        if (counter.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        return pid;
    }

    bool is_running(pid_t pid)
    {
        // EPERM: it runs, as another user.
        return ::kill(pid, 0) == 0 || errno != ESRCH;
    }

    // A writer killed mid-write leaves its temporary behind; nobody else would remove it.
    // This process's own are never stale: another thread may be writing one right now.
    void remove_stale_temporaries(std::filesystem::path const& target)
    {
        auto prefix = temporary_prefix(target);
        std::error_code error;
        for (auto const& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
            auto writer = writer_of(entry.path().filename().string(), prefix);
            if (!writer || *writer == getpid() || is_running(*writer))
                continue;
            std::error_code ignored;
            if (entry.is_regular_file(ignored))
                std::filesystem::remove(entry.path(), ignored);
        }
    }

}

std::optional<std::string> read_settings_file(std::filesystem::path const& path)
{
    // Without blocking: a FIFO in its place must not hold the reader until a writer comes.
    OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status { };
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    if (status.st_size > MAX_SETTINGS_BYTES) {
        warn_too_large(path);
        return std::nullopt;
    }
    return read_bounded(file.get(), static_cast<size_t>(status.st_size), path);
}

Result<void> replace_settings_file(std::filesystem::path const& path, std::string_view text, FileAccess access)
{
    // A private file replaces whatever stands at `path` (a link included) and is exactly 0600;
    // a shared one is written where the links end and keeps the mode it had.
    bool owner_only = access == FileAccess::OwnerOnly;
    TRY_ASSIGN(target, owner_only ? Result<std::filesystem::path>(path) : final_target(path));
    auto temporary = temporary_name(target);
    auto written = write_new_file(temporary, text, owner_only ? std::optional<mode_t>(0600) : existing_mode(target));
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0)
        written = std::unexpected(os_error(errno));
    if (!written) {
        ::unlink(temporary.c_str());
        return written;
    }
    remove_stale_temporaries(target);
    return written;
}

}
