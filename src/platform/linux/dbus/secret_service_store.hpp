#pragma once

#include "platform/credential_store.hpp"

#include <mutex>

namespace tessaryn::platform::linux_impl {

// The credential store on the Secret Service (GNOME Keyring, KWallet's bridge, ...),
// through libsecret. Each entry carries the attributes service = SERVICE and
// account = the settings key, so `secret-tool lookup service app.tessaryn account
// openai_api_key` finds it. Calls are serialised; each blocks until the service answers.
class SecretServiceStore final : public CredentialStore {
public:
    static constexpr char const* SERVICE = "app.tessaryn";

    [[nodiscard]] Result<std::optional<std::string>> get(std::string_view account) override;
    [[nodiscard]] Result<void> set(std::string_view account, std::string_view secret) override;
    [[nodiscard]] Result<void> remove(std::string_view account) override;

private:
    std::mutex m_mutex;
};

}
