#pragma once

#include "core/error/error.hpp"
#include "platform/credential_store.hpp"

#include <cstdint>
#include <string>

namespace tessaryn {

struct ManagedCloudSession {
    std::string access_token;
    std::string refresh_token;
    std::string email;
    int64_t expires_at { 0 };
};

struct ManagedCloudStatus {
    bool signed_in { false };
    std::string email;
    bool enabled { false };
};

// Re-reads the settings, refreshes the session when 300 s or less remain or the access
// token is empty, stores it and returns the access token. Blocks for the request.
[[nodiscard]] Result<std::string> ensure_fresh_access_token(platform::CredentialStore& secrets);

[[nodiscard]] ManagedCloudStatus read_managed_cloud_status(platform::CredentialStore& secrets);

// Whole seconds since the Unix epoch; 0 before it.
[[nodiscard]] int64_t unix_now();

}
