#pragma once

#include "platform/credential_store.hpp"

#include <memory>

namespace tessaryn {

// The credential store for this process, chosen once at start: the Secret Service when
// the session has a provider (`secret_service`, null when it has none), else the private
// secrets file beside config.json, with one warning naming that file.
//
//     auto store = choose_credential_store(has_provider ? make_secret_service() : nullptr);
[[nodiscard]] std::shared_ptr<platform::CredentialStore> choose_credential_store(
    std::shared_ptr<platform::CredentialStore> secret_service);

}
