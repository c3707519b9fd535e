#include "core/managed_cloud/managed_cloud.hpp"
#include "core/managed_cloud/session_guard.hpp"
#include "core/managed_cloud/session_writes.hpp"
#include "core/settings/settings_store.hpp"

#include <chrono>

namespace tessaryn {

namespace session_writes {

    Result<void> store_session(platform::CredentialStore& secrets, ManagedCloudSession const& session)
    {
        return update_settings(secrets, "Failed to write Managed Cloud session to config", [&](Config& config) {
            config.mc_access_token = session.access_token;
            config.mc_refresh_token = session.refresh_token;
            config.mc_expires_at = session.expires_at;
            if (!session.email.empty())
                config.mc_email = session.email;
        });
    }

    Result<void> store_use_managed_cloud(platform::CredentialStore& secrets, bool enabled)
    {
        return update_settings(secrets, "Failed to write use_managed_cloud to config",
            [&](Config& config) { config.use_managed_cloud = enabled; });
    }

    Result<void> clear_session(platform::CredentialStore& secrets)
    {
        return update_settings(secrets, "Failed to clear Managed Cloud session", [](Config& config) {
            config.mc_access_token.clear();
            config.mc_refresh_token.clear();
            config.mc_email.clear();
            config.mc_expires_at = 0;
            config.use_managed_cloud = false;
        });
    }

}

nlohmann::ordered_json to_json(ManagedCloudStatus const& status)
{
    return { { "signed_in", status.signed_in }, { "email", status.email }, { "enabled", status.enabled } };
}

Result<void> save_managed_cloud_session(platform::CredentialStore& secrets, ManagedCloudSession const& session)
{
    auto held = session_guard::lock();
    return session_writes::store_session(secrets, session);
}

Result<void> write_use_managed_cloud(platform::CredentialStore& secrets, bool enabled)
{
    auto held = session_guard::lock();
    return session_writes::store_use_managed_cloud(secrets, enabled);
}

ManagedCloudStatus read_managed_cloud_status(platform::CredentialStore& secrets)
{
    auto snapshot = load_settings_snapshot(secrets);
    auto const& config = snapshot.config;
    // A session the keyring holds but cannot give now (locked, silent) is still a session.
    auto reading = snapshot.reading(&Config::mc_refresh_token);
    bool stored_unread
        = reading == SecretReading::Locked || (reading != SecretReading::Read && !config.mc_email.empty());
    return { !config.mc_refresh_token.empty() || stored_unread, config.mc_email, config.use_managed_cloud };
}

int64_t unix_now()
{
    auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return seconds.count() < 0 ? 0 : seconds.count();
}

}
