#pragma once

#include "base/error/error.hpp"
#include "platform/credential_store.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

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

// The status as the pages read it: {"signed_in":…,"email":…,"enabled":…}.
[[nodiscard]] nlohmann::ordered_json to_json(ManagedCloudStatus const& status);

// A build without the backend's public client key cannot talk to the backend: sign-in
// and refresh fail with this text before any request.
inline constexpr char const* MANAGED_CLOUD_NOT_SET_UP = "Managed Cloud is not set up in this build";
[[nodiscard]] bool managed_cloud_is_set_up();

// Exchanges a grant ("password" or "refresh_token") for a session at the account
// backend. Blocks for the request.
//
//     auto session = request_token("refresh_token", { { "refresh_token", stored } });
[[nodiscard]] Result<ManagedCloudSession> request_token(std::string_view grant, nlohmann::json const& body);

// Stores the tokens and expiry, and the e-mail when the session names one.
[[nodiscard]] Result<void> save_managed_cloud_session(
    platform::CredentialStore& secrets, ManagedCloudSession const& session);

[[nodiscard]] Result<void> write_use_managed_cloud(platform::CredentialStore& secrets, bool enabled);

// Re-reads the settings, refreshes the session when 300 s or less remain or the access
// token is empty, stores it and returns the access token. Blocks for the request.
// A refresh that a sign-in or sign-out overtook is not stored.
[[nodiscard]] Result<std::string> ensure_fresh_access_token(platform::CredentialStore& secrets);

[[nodiscard]] ManagedCloudStatus read_managed_cloud_status(platform::CredentialStore& secrets);

// Whole seconds since the Unix epoch; 0 before it.
[[nodiscard]] int64_t unix_now();

}
