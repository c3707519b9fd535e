#pragma once

#include "base/error/error.hpp"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn::platform {

// Why a credential store could not do what was asked.
enum class CredentialProblem {
    // No such store on this session (no Secret Service running or startable): the caller
    // may use another one.
    Away,
    // The store is there but did not answer in time.
    NoAnswer,
    // The entry, or the collection it would go to, is locked, and unlocking was not asked for.
    Locked,
    // The user dismissed the unlock prompt.
    UnlockCancelled,
    // Anything else; the error says what.
    Failed,
};

struct CredentialError {
    CredentialProblem problem { CredentialProblem::Failed };
    Error error;
};

template<typename T> using CredentialResult = std::expected<T, CredentialError>;

[[nodiscard]] inline std::unexpected<CredentialError> credential_failure(CredentialProblem problem, std::string message)
{
    return std::unexpected(CredentialError { problem, Error(std::move(message)) });
}

// Whether a store may ask the user to unlock the keyring. Only a change the user asked
// for (saving a key, signing in) may; moving a key home never does.
enum class UnlockPrompt {
    Never,
    Allowed,
};

// A lookup's answer for one account: its entry, or none when there is none.
using CredentialLookup = CredentialResult<std::optional<std::string>>;

// The operating system's store of secrets, one entry per account name
// ("openai_api_key", "mc_refresh_token", ...). Linux: the Secret Service, or a private
// file where there is none. Every call is bounded; only a store allowed to prompt waits
// for the user. No call belongs on the main thread.
//
//     std::string_view const accounts[] { "openai_api_key", "anthropic_api_key" };
//     auto answers = store.get_all(accounts); // one answer per account, in order
//     if (!answers[0] && answers[0].error().problem == CredentialProblem::Locked) ...
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // One use of the store for several accounts.
    [[nodiscard]] virtual std::vector<CredentialLookup> get_all(std::span<std::string_view const> accounts) = 0;
    // Stores or replaces the entry.
    [[nodiscard]] virtual CredentialResult<void> set(
        std::string_view account, std::string_view secret, UnlockPrompt prompt)
        = 0;
    // Removing an entry that does not exist succeeds.
    [[nodiscard]] virtual CredentialResult<void> remove(std::string_view account) = 0;

    [[nodiscard]] CredentialLookup get(std::string_view account)
    {
        std::string_view const accounts[] { account };
        return std::move(get_all(accounts).front());
    }
};

}
