#include "core/settings/keyring_or_file_store.hpp"

#include "base/log/log.hpp"

#include <algorithm>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::LIB;

    using platform::CredentialLookup;
    using platform::CredentialProblem;
    using platform::CredentialResult;

    bool is_away(CredentialLookup const& answer)
    {
        return !answer && answer.error().problem == CredentialProblem::Away;
    }

    // One line for what the keyring did in one use: the first problem of the answers.
    void log_lookup_problem(std::vector<CredentialLookup> const& answers)
    {
        for (auto const& answer : answers) {
            if (answer || answer.error().problem == CredentialProblem::Away)
                continue;
            if (answer.error().problem == CredentialProblem::Locked)
                log::warn(TARGET, "The keyring is locked: keys stored there cannot be read until it is unlocked");
            else
                log::warn(TARGET, "{}: keys stored there cannot be read", answer.error().error.message());
            return;
        }
    }

}

KeyringOrFileStore::KeyringOrFileStore(
    std::shared_ptr<platform::CredentialStore> keyring, std::shared_ptr<SecretsFileStore> file)
    : m_keyring(std::move(keyring))
    , m_file(std::move(file))
{
}

std::vector<CredentialLookup> KeyringOrFileStore::ask_keyring(std::span<std::string_view const> accounts)
{
    if (m_keyring)
        return m_keyring->get_all(accounts);
    return std::vector<CredentialLookup>(
        accounts.size(), platform::credential_failure(CredentialProblem::Away, "No keyring"));
}

std::vector<CredentialLookup> KeyringOrFileStore::get_all(std::span<std::string_view const> accounts)
{
    auto keyring = ask_keyring(accounts);
    auto file = m_file->get_all(accounts);
    note_away(std::all_of(keyring.begin(), keyring.end(), is_away));
    log_lookup_problem(keyring);
    std::vector<CredentialLookup> answers;
    for (size_t index = 0; index < accounts.size(); ++index)
        answers.push_back(settle(accounts[index], std::move(keyring[index]), file[index].value_or(std::nullopt)));
    return answers;
}

CredentialLookup KeyringOrFileStore::settle(
    std::string_view account, CredentialLookup keyring, std::optional<std::string> file_value)
{
    if (!keyring)
        return file_value || is_away(keyring) ? CredentialLookup(std::move(file_value)) : std::move(keyring);
    if (!file_value)
        return keyring;
    if (*keyring)
        // The keyring's value wins; the copy in the file is only a stale plaintext.
        std::ignore = m_file->remove_if(account, *file_value);
    else
        move_home(account, *file_value);
    return *keyring ? std::move(keyring) : CredentialLookup(std::move(file_value));
}

void KeyringOrFileStore::move_home(std::string_view account, std::string const& secret)
{
    auto moved = m_keyring->set(account, secret, platform::UnlockPrompt::Never);
    if (!moved) {
        warn_unmoved_once(account, moved.error());
        return;
    }
    std::ignore = m_file->remove_if(account, secret);
    log::info(TARGET, "Moved {} from {} into the keyring", account, m_file->file().string());
}

void KeyringOrFileStore::warn_unmoved_once(std::string_view account, platform::CredentialError const& why)
{
    std::lock_guard lock(m_mutex);
    if (m_move_warned.insert(std::string(account)).second)
        log::warn(TARGET, "{} is not in the keyring yet and stays where it is: {}", account, why.error.message());
}

CredentialResult<void> KeyringOrFileStore::set(
    std::string_view account, std::string_view secret, platform::UnlockPrompt prompt)
{
    auto stored = m_keyring ? m_keyring->set(account, secret, prompt)
                            : platform::credential_failure(CredentialProblem::Away, "No keyring");
    if (stored) {
        note_away(false);
        std::ignore = m_file->remove(account);
        return stored;
    }
    if (stored.error().problem == CredentialProblem::Away) {
        note_away(true);
        return m_file->set(account, secret, prompt);
    }
    // A move home retried at every use says so once; a change the user made, each time.
    if (prompt == platform::UnlockPrompt::Never)
        warn_unmoved_once(account, stored.error());
    else
        log::warn(TARGET, "{}: {} was not saved", stored.error().error.message(), account);
    return stored;
}

CredentialResult<void> KeyringOrFileStore::remove(std::string_view account)
{
    auto from_file = m_file->remove(account);
    auto removed
        = m_keyring ? m_keyring->remove(account) : platform::credential_failure(CredentialProblem::Away, "No keyring");
    if (!removed && removed.error().problem != CredentialProblem::Away) {
        log::warn(TARGET, "{}: {} was not removed", removed.error().error.message(), account);
        return removed;
    }
    return from_file;
}

void KeyringOrFileStore::note_away(bool away)
{
    int said = m_away_said.exchange(away ? 1 : 0);
    if (said == (away ? 1 : 0))
        return;
    if (away)
        log::warn(TARGET, "No Secret Service on the session bus: secrets are kept in {}, readable by this user only",
            m_file->file().string());
    else if (said == 1)
        log::info(TARGET, "The keyring is on the session bus again: secrets are kept there");
}

}
