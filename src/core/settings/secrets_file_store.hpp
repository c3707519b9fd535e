#pragma once

#include "platform/credential_store.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tessaryn {

// "secrets.json" beside config.json.
[[nodiscard]] std::filesystem::path secrets_file_path();

// The credential store of a session without a Secret Service: one JSON object of
// account → secret in a file only its owner may read (0600, in a 0700 folder), replaced
// whole by rename under the settings writers' lock. A file that is a symbolic link, not
// a regular file of ours, readable by others or not such an object counts as holding no
// secrets (a warning, once per store, names the file and never its content); the next
// stored secret replaces it with a correct file.
//
//     SecretsFileStore store; // the file moves with XDG_CONFIG_HOME, as config.json does
//     store.set("openai_api_key", key);
class SecretsFileStore final : public platform::CredentialStore {
public:
    SecretsFileStore() = default;
    explicit SecretsFileStore(std::filesystem::path file);

    // Never fails: an untrustworthy file reads as holding no entry.
    [[nodiscard]] Result<std::optional<std::string>> get(std::string_view account) override;
    [[nodiscard]] Result<void> set(std::string_view account, std::string_view secret) override;
    [[nodiscard]] Result<void> remove(std::string_view account) override;

private:
    [[nodiscard]] std::filesystem::path file() const;
    [[nodiscard]] std::map<std::string, std::string, std::less<>> read_entries();

    std::optional<std::filesystem::path> m_file;
    std::atomic<bool> m_warned { false };
};

}
