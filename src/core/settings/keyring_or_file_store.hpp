#pragma once

#include "core/settings/secrets_file_store.hpp"
#include "platform/credential_store.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace tessaryn {

// Where the settings keep their secrets, chosen at each use: the keyring (the Secret
// Service) when the session has one, the private secrets file when it has none.
//
// - Reading asks both. The keyring's value wins; a key found only in the file is moved
//   into the keyring (never with a prompt) and its file entry removed, the file with its
//   last entry. While the keyring is locked or does not answer, a key in the file still
//   reads; otherwise the keyring's problem is the answer.
// - Storing goes to the keyring and then drops any copy in the file; only with no keyring
//   at all does it go to the file. A keyring that is there but locked, silent or refused
//   is an error, never a quiet fall back to the file.
// - Removing removes from both.
// Each problem of the keyring is logged once per use, naming no secret.
//
//     KeyringOrFileStore store(std::make_shared<SecretServiceStore>());
class KeyringOrFileStore final : public platform::CredentialStore {
public:
    explicit KeyringOrFileStore(std::shared_ptr<platform::CredentialStore> keyring,
        std::shared_ptr<SecretsFileStore> file = std::make_shared<SecretsFileStore>());

    [[nodiscard]] std::vector<platform::CredentialLookup> get_all(std::span<std::string_view const> accounts) override;
    [[nodiscard]] platform::CredentialResult<void> set(
        std::string_view account, std::string_view secret, platform::UnlockPrompt prompt) override;
    [[nodiscard]] platform::CredentialResult<void> remove(std::string_view account) override;

private:
    // The keyring's answers, or Away for every account when there is no keyring.
    [[nodiscard]] std::vector<platform::CredentialLookup> ask_keyring(std::span<std::string_view const> accounts);
    [[nodiscard]] platform::CredentialLookup settle(
        std::string_view account, platform::CredentialLookup keyring, std::optional<std::string> file_value);
    void move_home(std::string_view account, std::string const& secret);
    void warn_unmoved_once(std::string_view account, platform::CredentialError const& why);
    void note_away(bool away);

    std::shared_ptr<platform::CredentialStore> m_keyring;
    std::shared_ptr<SecretsFileStore> m_file;
    std::atomic<int> m_away_said { -1 };
    std::mutex m_mutex;
    std::set<std::string, std::less<>> m_move_warned;
};

}
