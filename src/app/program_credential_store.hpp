#pragma once

#include "platform/credential_store.hpp"

#include <memory>

namespace tessaryn::app {

// The credential store of the program and of tessaryn-dev alike: the Secret Service when
// the session has one at the moment of each use, the private secrets file otherwise.
// Making it asks nothing of the bus, so start-up never waits on a keyring.
[[nodiscard]] std::shared_ptr<platform::CredentialStore> program_credential_store();

}
