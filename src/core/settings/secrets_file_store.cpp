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

    constexpr std::string_view TARGET = log::target::LIB;

    using Entries = SecretsFileStore::Entries;

}

struct SecretsFileStore::FileContent {
    Entries entries;
    // Why the file was not read; none for a good or a missing file.
    std::optional<std::string> problem;
    // Another user's file: neither read nor written over.
    bool foreign { false };
    // What was mended on the way (a mode tightened to 0600), for one warning.
    std::optional<std::string> mended;
};

namespace {

    using FileContent = SecretsFileStore::FileContent;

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
    // A file of ours that others may read is made private and kept: its keys are the
    // user's, and dropping them would lose them.
    FileContent check_file(int fd, struct stat const& status)
    {
        if (!S_ISREG(status.st_mode))
            return { {}, "it is not a regular file" };
        if (status.st_uid != ::geteuid())
            return { {}, "it belongs to another user, so it is neither read nor written over", true };
        if (!(status.st_mode & 077))
            return {};
        auto was = status.st_mode & 07777;
        if (::fchmod(fd, 0600) != 0)
            return { {},
                fmt::format("its permissions {:04o} are wider than 0600 and cannot be tightened: {}", was,
                    describe_os_error(errno)),
                true };
        return { {}, std::nullopt, false, fmt::format("its permissions were {:04o}; they are 0600 now", was) };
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
        auto content = check_file(fd.get(), status);
        if (content.problem)
            return content;
        auto text = read_all(fd.get());
        if (!text)
            return { {}, "it cannot be read: " + describe_os_error(errno) };
        auto entries = parse_entries(*text);
        if (!entries)
            return { {}, "it is not a JSON object of strings" };
        content.entries = std::move(*entries);
        return content;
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

FileContent SecretsFileStore::read_content()
{
    auto path = file();
    auto content = read_secrets_file(path);
    if (content.mended)
        log::warn(TARGET, "The secrets file {} was readable by others: {}", path.string(), *content.mended);
    if (!content.problem)
        return content;
    std::string const& problem = *content.problem;
    std::lock_guard lock(m_warning_mutex);
    if (m_warned_problem != problem) {
        m_warned_problem = problem;
        if (content.foreign)
            log::warn(TARGET, "Not using the secrets file {}: {}", path.string(), problem);
        else
            log::warn(TARGET, "Ignoring the secrets file {}: {}; it counts as empty until a secret is saved",
                path.string(), problem);
    }
    return content;
}

std::vector<platform::CredentialLookup> SecretsFileStore::get_all(std::span<std::string_view const> accounts)
{
    auto entries = read_content().entries;
    std::vector<platform::CredentialLookup> answers;
    for (auto account : accounts) {
        auto found = entries.find(account);
        answers.emplace_back(found == entries.end() ? std::nullopt : std::optional<std::string> { found->second });
    }
    return answers;
}

platform::CredentialResult<void> SecretsFileStore::change(std::function<bool(Entries&)> const& edit)
{
    std::lock_guard lock(settings::settings_writer_lock());
    auto content = read_content();
    if (content.foreign)
        return platform::credential_failure(platform::CredentialProblem::Failed,
            "The secrets file " + file().string() + " is not written over: " + *content.problem);
    if (!edit(content.entries))
        return {};
    // The last key gone, nothing is left to keep.
    if (content.entries.empty() && !content.problem) {
        std::error_code ignored;
        std::filesystem::remove(file(), ignored);
        return {};
    }
    auto written = write_entries(file(), content.entries);
    if (!written)
        return std::unexpected(platform::CredentialError { platform::CredentialProblem::Failed, written.error() });
    return {};
}

platform::CredentialResult<void> SecretsFileStore::set(
    std::string_view account, std::string_view secret, platform::UnlockPrompt)
{
    return change([&](Entries& entries) {
        entries[std::string(account)] = std::string(secret);
        return true;
    });
}

platform::CredentialResult<void> SecretsFileStore::remove(std::string_view account)
{
    return change([&](Entries& entries) { return entries.erase(std::string(account)) > 0; });
}

platform::CredentialResult<void> SecretsFileStore::remove_if(std::string_view account, std::string_view secret)
{
    return change([&](Entries& entries) {
        auto found = entries.find(account);
        if (found == entries.end() || found->second != secret)
            return false;
        entries.erase(found);
        return true;
    });
}

}
