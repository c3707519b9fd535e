#pragma once

#include "platform/credential_store.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tessaryn {

// "secrets.json" beside config.json.
[[nodiscard]] std::filesystem::path secrets_file_path();

// The credential store of a session without a Secret Service: one JSON object of
// account → secret in a file only its owner may read (0600, in a 0700 folder), replaced
// whole by rename under the settings writers' lock, and removed with its last entry.
//
// A file of this user's that others may read is tightened to 0600 (one warning) and
// used. Another user's file is neither read nor written over: writes fail and say so.
// A symbolic link, something that is no regular file, or text that is no JSON object of
// strings counts as holding no secrets (one warning names the file, never its content);
// the next stored secret replaces it.
//
//     SecretsFileStore store; // the file moves with XDG_CONFIG_HOME, as config.json does
//     store.set("openai_api_key", key, platform::UnlockPrompt::Never);
class SecretsFileStore final : public platform::CredentialStore {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;
    struct FileContent;

    SecretsFileStore() = default;
    explicit SecretsFileStore(std::filesystem::path file);

    // Never fails: a file that cannot be used reads as holding no entry.
    [[nodiscard]] std::vector<platform::CredentialLookup> get_all(std::span<std::string_view const> accounts) override;
    [[nodiscard]] platform::CredentialResult<void> set(
        std::string_view account, std::string_view secret, platform::UnlockPrompt prompt) override;
    [[nodiscard]] platform::CredentialResult<void> remove(std::string_view account) override;
    // Removes the entry only while it still holds `secret`: a key moved elsewhere leaves
    // a newer value saved here meanwhile alone.
    [[nodiscard]] platform::CredentialResult<void> remove_if(std::string_view account, std::string_view secret);

    [[nodiscard]] std::filesystem::path file() const;

private:
    [[nodiscard]] FileContent read_content();
    // Runs `edit` on the entries under the writers' lock; writes them when it says they changed.
    [[nodiscard]] platform::CredentialResult<void> change(std::function<bool(Entries&)> const& edit);

    std::optional<std::filesystem::path> m_file;
    std::mutex m_warning_mutex;
    // The last problem warned about, so each is said once.
    std::string m_warned_problem;
};

}
