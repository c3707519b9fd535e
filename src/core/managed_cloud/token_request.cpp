#include "base/unicode/unicode_text.hpp"
#include "core/managed_cloud/managed_cloud.hpp"
#include "core/managed_cloud/token_response.hpp"
#include "core/services/service_call.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace tessaryn {

namespace {

    // A sign-in page and a waiting dictation both sit on this request; the backend answers
    // in well under a second, so a minute means it is not coming.
    constexpr auto TOKEN_REQUEST_TIMEOUT = std::chrono::seconds(60);

    // The backend's public client key: a build setting, overridable like the addresses.
    std::string public_client_key()
    {
        char const* value = std::getenv("TESSARYN_AUTH_PUBLIC_KEY");
        return value && *value ? value : TESSARYN_DEFAULT_AUTH_PUBLIC_KEY;
    }

    std::string backend_message(nlohmann::json const& reply)
    {
        if (reply.is_object()) {
            for (auto const* key : { "error_description", "msg", "error" }) {
                auto found = reply.find(key);
                if (found != reply.end() && found->is_string())
                    return found->get<std::string>();
            }
        }
        return "Sign-in failed";
    }

    Error refusal(nlohmann::json const& reply)
    {
        auto message = backend_message(reply);
        auto lowered = unicode::encode_utf8(unicode::to_lower_full(unicode::decode_utf8(message)));
        if (lowered.find("invalid login credentials") != std::string::npos) {
            auto site = http::service_origin(nullptr, TESSARYN_DEFAULT_SITE_URL);
            return Error(fmt::format(
                "Email or password is incorrect. (Use the account you created at {}/managed-cloud.)", site));
        }
        if (lowered.find("email not confirmed") != std::string::npos)
            return Error("Your email isn't verified yet. Click the link in the email we sent, then sign in again.");
        return Error(std::move(message));
    }

}

bool managed_cloud_is_set_up()
{
    return !public_client_key().empty();
}

Result<ManagedCloudSession> request_token(std::string_view grant, nlohmann::json const& body)
{
    // Without the key the backend answers confusingly, so the request is not sent at all.
    if (!managed_cloud_is_set_up())
        return fail(MANAGED_CLOUD_NOT_SET_UP);
    http::Request request { .method = "POST" };
    request.url = fmt::format("{}/auth/v1/token?grant_type={}",
        http::service_origin("TESSARYN_AUTH_BASE_URL", TESSARYN_DEFAULT_AUTH_BASE_URL), grant);
    request.headers = { { "apikey", public_client_key() }, { "content-type", "application/json" } };
    request.body = service_call::compact(body);
    request.total_timeout = TOKEN_REQUEST_TIMEOUT;

    auto outcome = service_call::send_json(std::move(request));
    if (auto* not_reached = std::get_if<service_call::NotReached>(&outcome))
        return fail(
            "Could not reach Tessaryn Managed Cloud — check your internet connection", std::move(not_reached->cause));
    if (auto* unreadable = std::get_if<service_call::Unreadable>(&outcome))
        return fail("Unexpected response from Managed Cloud sign-in", std::move(unreadable->cause));

    auto const& reply = std::get<service_call::Reply>(outcome);
    if (reply.status < 200 || reply.status > 299)
        return std::unexpected(refusal(reply.body));
    auto token = read_token_response(reply.body);
    if (!token)
        return fail("Unexpected sign-in response shape", token.error());
    return ManagedCloudSession {
        .access_token = std::move(token->access_token),
        .refresh_token = std::move(token->refresh_token),
        .email = std::move(token->email),
        .expires_at = expiry_after(unix_now(), token->expires_in),
    };
}

}
