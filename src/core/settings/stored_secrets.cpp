#include "core/settings/stored_secrets.hpp"

#include "base/unicode/utf8.hpp"
#include "core/settings/settings_file.hpp"
#include "core/settings/settings_lock.hpp"

#include <mutex>

namespace tessaryn::settings {

namespace {

    SecretReading reading_of(platform::CredentialProblem problem)
    {
        switch (problem) {
        case platform::CredentialProblem::Locked:
            return SecretReading::Locked;
        case platform::CredentialProblem::NoAnswer:
            return SecretReading::NoAnswer;
        case platform::CredentialProblem::Away:
            return SecretReading::Read;
        default:
            return SecretReading::Failed;
        }
    }

    // Empties the moved keys in config.json, each only while the file still holds the
    // value that went into the store; everything else stays as it is.
    void empty_moved_keys(std::filesystem::path const& path, std::array<bool, SECRET_FIELDS.size()> const& moved,
        Config const& moved_from)
    {
        std::lock_guard lock(settings_writer_lock());
        auto text = read_settings_file(path);
        if (!text || !is_well_formed_utf8(*text))
            return;
        auto record = Config::deserialize(*text);
        if (!record)
            return;
        bool changed = false;
        for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
            auto& value = (*record).*SECRET_FIELDS[index].member;
            if (moved[index] && !value.empty() && value == moved_from.*SECRET_FIELDS[index].member) {
                value.clear();
                changed = true;
            }
        }
        if (changed)
            std::ignore = replace_settings_file(path, record->serialize());
    }

}

Config read_file_record(std::filesystem::path const& path)
{
    auto text = read_settings_file(path);
    if (!text || !is_well_formed_utf8(*text))
        return Config {};
    auto record = Config::deserialize(*text);
    return record ? std::move(*record) : Config {};
}

SecretEntries read_secrets(
    platform::CredentialStore& secrets, std::filesystem::path const& path, Config const& file_record)
{
    std::array<std::string_view, SECRET_FIELDS.size()> accounts;
    for (size_t index = 0; index < SECRET_FIELDS.size(); ++index)
        accounts[index] = SECRET_FIELDS[index].account;
    auto answers = secrets.get_all(accounts);

    SecretEntries entries;
    std::array<bool, SECRET_FIELDS.size()> moved {};
    for (size_t index = 0; index < SECRET_FIELDS.size(); ++index) {
        auto& answer = answers[index];
        if (!answer) {
            entries.readings[index] = reading_of(answer.error().problem);
            continue;
        }
        entries.values[index] = std::move(*answer);
        auto const& in_file = file_record.*SECRET_FIELDS[index].member;
        if (entries.values[index] || in_file.empty())
            continue;
        // A key an older program left in config.json goes home.
        if (secrets.set(accounts[index], in_file, platform::UnlockPrompt::Never)) {
            entries.values[index] = in_file;
            moved[index] = true;
        }
    }
    if (std::find(moved.begin(), moved.end(), true) != moved.end())
        empty_moved_keys(path, moved, file_record);
    return entries;
}

Error writer_error(std::string_view message, platform::CredentialError const& cause)
{
    std::string outer(message);
    switch (cause.problem) {
    case platform::CredentialProblem::Locked:
        return Error(outer + ": the keyring is locked", cause.error);
    case platform::CredentialProblem::NoAnswer:
        return Error(outer + ": the keyring did not answer", cause.error);
    case platform::CredentialProblem::UnlockCancelled:
        return Error(outer + ": the keyring unlock was cancelled", cause.error);
    default:
        return Error(outer, cause.error);
    }
}

}
