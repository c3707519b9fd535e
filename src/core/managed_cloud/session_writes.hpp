#pragma once

#include "core/managed_cloud/managed_cloud.hpp"

// The settings writes behind the account commands and the refresh. They take no lock;
// callers hold session_guard::lock().
namespace tessaryn::session_writes {

[[nodiscard]] Result<void> store_session(platform::CredentialStore& secrets, ManagedCloudSession const& session);
[[nodiscard]] Result<void> store_use_managed_cloud(platform::CredentialStore& secrets, bool enabled);
// Forgets the session locally and switches the managed route off.
[[nodiscard]] Result<void> clear_session(platform::CredentialStore& secrets);

}
