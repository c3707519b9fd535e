#pragma once

#include "platform/credential_store.hpp"

#include <chrono>

namespace tessaryn::platform::linux_impl {

// The credential store on the Secret Service (GNOME Keyring, KWallet's bridge, KeePassXC),
// through libsecret. Each entry carries the attributes service = SERVICE and account =
// the settings key, so `secret-tool lookup service app.tessaryn account openai_api_key`
// finds it.
//
// Every use asks the bus first whether a provider runs or can be started (none: Away),
// then opens a connection of its own, so a keyring that restarted is found again. A
// lookup never prompts: a locked entry is reported as Locked. Each exchange with the
// service has `answer_limit`; only the unlock prompt of a store allowed to prompt waits
// for the user, up to PROMPT_LIMIT. Calls may overlap: a store waiting on its prompt
// does not hold up lookups from other threads.
class SecretServiceStore final : public CredentialStore {
public:
    static constexpr char const* SERVICE = "app.tessaryn";
    static constexpr std::chrono::milliseconds ANSWER_LIMIT { 3000 };
    static constexpr std::chrono::minutes PROMPT_LIMIT { 5 };

    explicit SecretServiceStore(std::chrono::milliseconds answer_limit = ANSWER_LIMIT);

    [[nodiscard]] std::vector<CredentialLookup> get_all(std::span<std::string_view const> accounts) override;
    [[nodiscard]] CredentialResult<void> set(
        std::string_view account, std::string_view secret, UnlockPrompt prompt) override;
    [[nodiscard]] CredentialResult<void> remove(std::string_view account) override;

private:
    std::chrono::milliseconds m_answer_limit;
};

}
