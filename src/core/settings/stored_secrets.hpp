#pragma once

// The settings store's side of the credential store: which fields are secrets, reading
// them in one use of the store, and the writer's messages for what the keyring did.

#include "core/settings/config.hpp"
#include "core/settings/config_fields.hpp"
#include "core/settings/settings_store.hpp"
#include "platform/credential_store.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::settings {

struct SecretField {
    std::string_view account;
    std::string Config::*member;
};

// The fields of CONFIG_FIELDS kept in the credential store, in its order; the account is
// the settings key.
inline constexpr auto SECRET_FIELDS = [] {
    constexpr auto count
        = std::ranges::count_if(CONFIG_FIELDS, [](ConfigField const& field) { return field.secret != nullptr; });
    std::array<SecretField, count> secrets {};
    size_t next = 0;
    for (auto const& field : CONFIG_FIELDS) {
        if (field.secret)
            secrets[next++] = { field.key, field.secret };
    }
    return secrets;
}();

// The stored record, or the default record when the file is missing, unreadable, not
// UTF-8 or not a valid record.
[[nodiscard]] Config read_file_record(std::filesystem::path const& path);

// What one use of the store gave for each secret field, in SECRET_FIELDS order: the
// entry (none: no entry), or why it could not be read.
struct SecretEntries {
    std::array<std::optional<std::string>, SECRET_FIELDS.size()> values;
    std::array<SecretReading, SECRET_FIELDS.size()> readings {};
};

// Looks the four secrets up. A secret that config.json (read as `file_record`) still holds
// and the store has no entry for is moved into the store (never with a prompt) and
// emptied in config.json; `values` then holds it. One that cannot be moved yet stays there.
[[nodiscard]] SecretEntries read_secrets(
    platform::CredentialStore& secrets, std::filesystem::path const& path, Config const& file_record);

// The writer's error for a failed store or removal: "{message}: the keyring is locked"
// and the like for what the user can act on, else the message over the store's error.
[[nodiscard]] Error writer_error(std::string_view message, platform::CredentialError const& cause);

}
