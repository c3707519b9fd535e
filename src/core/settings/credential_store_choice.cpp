#include "core/settings/credential_store_choice.hpp"

#include "base/log/log.hpp"
#include "core/settings/secrets_file_store.hpp"

namespace tessaryn {

std::shared_ptr<platform::CredentialStore> choose_credential_store(
    std::shared_ptr<platform::CredentialStore> secret_service)
{
    if (secret_service)
        return secret_service;
    log::warn("tessaryn_lib",
        "No Secret Service on the session bus: secrets are kept in {}, readable by this user only",
        secrets_file_path().string());
    return std::make_shared<SecretsFileStore>();
}

}
