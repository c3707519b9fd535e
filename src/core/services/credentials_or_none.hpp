#pragma once

#include "platform/credential_store.hpp"
#include "shell/app_handle.hpp"

#include <memory>

namespace tessaryn {

// The registered credential store, or one without entries that can store nothing: the
// settings still load without a store, their secrets are simply absent.
std::shared_ptr<platform::CredentialStore> credentials_or_none(shell::AppHandle& app);

}
