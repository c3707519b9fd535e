#include "core/settings/secrets_file_store.hpp"

#include "base/log/log.hpp"
#include "base/system/os_error.hpp"
#include "core/settings/settings_file.hpp"
#include "core/settings/settings_lock.hpp"
#include "core/settings/settings_store.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tessaryn {

namespace {

    constexpr char const* LOG_TARGET = "tessaryn_lib";

    using Entries = std::map<std::string, std::string, std::less<>>;

    struct FileContent {
        Entries entries;
        // Why the file was not trusted; none for a good or a missing file.
        std::optional<std::string> problem;
    };

    class FileDescriptor {
    public:
        explicit FileDescriptor(int fd)
            : m_fd(fd)
        {
        }
        ~FileDescriptor()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        FileDescriptor(FileDescriptor const&) = delete;
        FileDescriptor& operator=(FileDescriptor const&) = delete;
        [[nodiscard]] int get() const { return m_fd; }

    private:
        int m_fd;
    };

    std::optional<std::string> read_all(int fd)
    {
        std::string text;
        char buffer[4096];
        while (true) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                return text;
            text.append(buffer, static_cast<size_t>(got));
        }
    }

    // The problem, if any, with a file opened for reading; never a word of its content.
    std::optional<std::string> distrust(struct stat const& status)
    {
        if (!S_ISREG(status.st_mode))
            return "it is not a regular file";
        if (status.st_uid != ::geteuid())
            return "it belongs to another user";
        if (status.st_mode & 077)
            return fmt::format("its permissions {:04o} are wider than 0600", status.st_mode & 07777);
        return std::nullopt;
    }

    // A parse error would quote the text, so only the verdict is kept.
    std::optional<Entries> parse_entries(std::string const& text)
    {
        auto json = nlohmann::json::parse(text, nullptr, false);
        if (json.is_discarded() || !json.is_object())
            return std::nullopt;
        Entries entries;
        for (auto const& [account, secret] : json.items()) {
            if (!secret.is_string())
                return std::nullopt;
            entries.emplace(account, secret.get<std::string>());
        }
        return entries;
    }

    FileContent read_secrets_file(std::filesystem::path const& path)
    {
        // O_NOFOLLOW refuses a link in place of the file; O_NONBLOCK keeps a FIFO from hanging the open.
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0) {
            if (errno == ENOENT)
                return {};
            if (errno == ELOOP)
                return { {}, "it is a symbolic link" };
            return { {}, "it cannot be read: " + describe_os_error(errno) };
        }
        struct stat status { };
        if (::fstat(fd.get(), &status) != 0)
            return { {}, "it cannot be read: " + describe_os_error(errno) };
        if (auto problem = distrust(status))
            return { {}, problem };
        auto text = read_all(fd.get());
        if (!text)
            return { {}, "it cannot be read: " + describe_os_error(errno) };
        auto entries = parse_entries(*text);
        if (!entries)
            return { {}, "it is not a JSON object of strings" };
        return { std::move(*entries), std::nullopt };
    }

    // The folder is created when missing, and closed to group and others when it is not.
    Result<void> make_private_folder(std::filesystem::path const& folder)
    {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        struct stat status { };
        if (error || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return fail("Failed to create the folder of " + folder.string());
        if ((status.st_mode & 077) && ::chmod(folder.c_str(), status.st_mode & 0700) != 0)
            return fail("Failed to make " + folder.string() + " private: " + describe_os_error(errno));
        return {};
    }

    Result<void> write_entries(std::filesystem::path const& path, Entries const& entries)
    {
        TRY(make_private_folder(path.parent_path()));
        nlohmann::json json = nlohmann::json::object();
        for (auto const& [account, secret] : entries)
            json[account] = secret;
        std::string text;
        try {
            text = json.dump(2);
        } catch (nlohmann::json::exception const&) {
            return fail("A secret is not UTF-8 text");
        }
        auto written = settings::replace_settings_file(path, text, settings::FileAccess::OwnerOnly);
        if (!written)
            return fail("Failed to write " + path.string(), written.error());
        return {};
    }

}

std::filesystem::path secrets_file_path()
{
    return config_path().parent_path() / "secrets.json";
}

SecretsFileStore::SecretsFileStore(std::filesystem::path file)
    : m_file(std::move(file))
{
}

std::filesystem::path SecretsFileStore::file() const
{
    return m_file ? *m_file : secrets_file_path();
}

Entries SecretsFileStore::read_entries()
{
    auto path = file();
    auto content = read_secrets_file(path);
    if (content.problem && !m_warned.exchange(true))
        log::warn(LOG_TARGET, "Ignoring the secrets file {}: {}; it counts as empty until a secret is saved",
            path.string(), *content.problem);
    return std::move(content.entries);
}

Result<std::optional<std::string>> SecretsFileStore::get(std::string_view account)
{
    auto entries = read_entries();
    auto found = entries.find(account);
    if (found == entries.end())
        return std::optional<std::string> {};
    return std::optional<std::string> { std::move(found->second) };
}

Result<void> SecretsFileStore::set(std::string_view account, std::string_view secret)
{
    std::lock_guard lock(settings::settings_writer_lock());
    auto entries = read_entries();
    entries[std::string(account)] = std::string(secret);
    return write_entries(file(), entries);
}

Result<void> SecretsFileStore::remove(std::string_view account)
{
    std::lock_guard lock(settings::settings_writer_lock());
    auto entries = read_entries();
    auto found = entries.find(account);
    if (found == entries.end())
        return {};
    entries.erase(found);
    return write_entries(file(), entries);
}

}
