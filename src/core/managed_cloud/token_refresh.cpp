#include "base/log/log.hpp"
#include "core/managed_cloud/managed_cloud.hpp"
#include "core/managed_cloud/session_guard.hpp"
#include "core/managed_cloud/session_writes.hpp"
#include "core/settings/settings_store.hpp"

#include <limits>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::MANAGED_CLOUD;
    constexpr int64_t REFRESH_MARGIN_SECONDS = 300;

    int64_t seconds_left(int64_t expires_at, int64_t now)
    {
        int64_t left = 0;
        if (__builtin_sub_overflow(expires_at, now, &left))
            return expires_at < now ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        return left;
    }

    // One pass of the check; `overtaken` is set when a sign-in or sign-out replaced the
    // session while the refresh request was out, in which case nothing was stored.
    Result<std::string> refresh_if_needed(platform::CredentialStore& secrets, bool& overtaken)
    {
        auto held = session_guard::lock();
        auto const started_in = session_guard::generation(held);
        auto snapshot = load_settings_snapshot(secrets);
        auto const& config = snapshot.config;
        if (config.mc_refresh_token.empty()) {
            if (auto unread
                = unreadable_secret_message(snapshot.reading(&Config::mc_refresh_token), "the Managed Cloud session"))
                return fail(*unread);
            return fail("Not signed in to Managed Cloud. Open Settings and sign in.");
        }
        if (seconds_left(config.mc_expires_at, unix_now()) > REFRESH_MARGIN_SECONDS && !config.mc_access_token.empty())
            return config.mc_access_token;
        held.unlock();
        if (!managed_cloud_is_set_up())
            return fail(MANAGED_CLOUD_NOT_SET_UP);

        log::info(TARGET, "Managed Cloud token near expiry — refreshing");
        auto session = request_token("refresh_token", { { "refresh_token", config.mc_refresh_token } });
        if (!session)
            return fail("Your Managed Cloud session expired. Open Settings and sign in again.", session.error());

        held.lock();
        if (session_guard::generation(held) != started_in) {
            overtaken = true;
            return fail("Not signed in to Managed Cloud. Open Settings and sign in.");
        }
        TRY(session_writes::store_session(secrets, *session));
        return std::move(session->access_token);
    }

}

Result<std::string> ensure_fresh_access_token(platform::CredentialStore& secrets)
{
    bool overtaken = false;
    auto token = refresh_if_needed(secrets, overtaken);
    // After a sign-out the second look finds no session; after a new sign-in it finds
    // that session's fresh token.
    if (overtaken) {
        overtaken = false;
        token = refresh_if_needed(secrets, overtaken);
    }
    return token;
}

}
