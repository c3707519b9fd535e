#include "updater/replace_file.hpp"

#include "base/log/log.hpp"
#include "base/system/os_error.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaryn::updater {

namespace {

    constexpr std::string_view TARGET = log::target::SHELL_UPDATER;

    // Closes the descriptor and removes the temporary file unless it was put in place.
    class TemporaryFile {
    public:
        TemporaryFile(int fd, std::string path)
            : m_fd(fd)
            , m_path(std::move(path))
        {
        }
        ~TemporaryFile()
        {
            close_fd();
            if (!m_kept)
                ::unlink(m_path.c_str());
        }
        TemporaryFile(TemporaryFile const&) = delete;
        TemporaryFile& operator=(TemporaryFile const&) = delete;

        [[nodiscard]] int fd() const { return m_fd; }
        [[nodiscard]] std::string const& path() const { return m_path; }
        int close_fd()
        {
            int result = m_fd >= 0 ? ::close(m_fd) : 0;
            m_fd = -1;
            return result;
        }
        void keep() { m_kept = true; }

    private:
        int m_fd;
        std::string m_path;
        bool m_kept { false };
    };

    Error os_failure(char const* step, int error_number)
    {
        return Error(fmt::format("Failed to install the update ({}): {}", step, describe_os_error(error_number)));
    }

    bool write_all(int fd, std::string_view contents)
    {
        while (!contents.empty()) {
            auto written = ::write(fd, contents.data(), contents.size());
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            contents.remove_prefix(static_cast<size_t>(written));
        }
        return true;
    }

    void sync_folder(std::string const& folder)
    {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        ::fsync(fd);
        ::close(fd);
    }

}

Result<void> replace_file(std::filesystem::path const& target, std::string_view contents)
{
    char resolved_buffer[PATH_MAX];
    if (!::realpath(target.c_str(), resolved_buffer))
        return std::unexpected(os_failure("finding the installed program", errno));
    std::string resolved = resolved_buffer;
    struct stat installed { };
    if (::stat(resolved.c_str(), &installed) != 0)
        return std::unexpected(os_failure("reading the installed program", errno));
    if (!S_ISREG(installed.st_mode))
        return fail("Failed to install the update: the installed program is not a regular file");

    std::string folder = std::filesystem::path(resolved).parent_path().string();
    std::string name = std::filesystem::path(resolved).filename().string();
    std::string pattern = folder + "/." + name + ".update-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        log::warn(TARGET, "cannot create a file in {}: {}", folder, describe_os_error(errno));
        return std::unexpected(os_failure("creating the new program file", errno));
    }
    TemporaryFile temporary(fd, pattern);

    if (!write_all(temporary.fd(), contents))
        return std::unexpected(os_failure("writing the new program file", errno));
    if (::fchmod(temporary.fd(), installed.st_mode & 07777) != 0)
        return std::unexpected(os_failure("setting the program's permissions", errno));
    if (::fsync(temporary.fd()) != 0)
        return std::unexpected(os_failure("writing the new program file", errno));
    if (temporary.close_fd() != 0)
        return std::unexpected(os_failure("writing the new program file", errno));
    if (::rename(temporary.path().c_str(), resolved.c_str()) != 0)
        return std::unexpected(os_failure("replacing the installed program", errno));
    temporary.keep();
    sync_folder(folder);
    log::info(TARGET, "Installed the update at {}", resolved);
    return {};
}

}
