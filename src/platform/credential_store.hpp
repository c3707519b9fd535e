#pragma once

#include "base/error/error.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tessaryn::platform {

// The operating system's store of secrets, one entry per account name
// ("openai_api_key", "mc_refresh_token", ...). Linux: the Secret Service.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // None when no entry exists for the account.
    [[nodiscard]] virtual Result<std::optional<std::string>> get(std::string_view account) = 0;
    // Stores or replaces the entry.
    [[nodiscard]] virtual Result<void> set(std::string_view account, std::string_view secret) = 0;
    // Removing an entry that does not exist succeeds.
    [[nodiscard]] virtual Result<void> remove(std::string_view account) = 0;
};

}
