#include "core/managed_cloud/token_response.hpp"

#include "base/json/json_readers.hpp"

#include <limits>

namespace tessaryn {

namespace {

    // The member `key` of the reply, read by `read` from its scalar form.
    template<typename Reader>
    auto required_member(nlohmann::json const& object, char const* key, Reader read) -> decltype(read(json::Node {}))
    {
        auto found = object.find(key);
        if (found == object.end())
            return std::unexpected(json::missing_field(key));
        return read(json::scalar_from(*found));
    }

    Result<std::string> optional_user_email(nlohmann::json const& reply)
    {
        auto user = reply.find("user");
        if (user == reply.end() || user->is_null())
            return std::string();
        if (!user->is_object())
            return std::unexpected(json::invalid_type(json::scalar_from(*user), "struct TokenUser"));
        auto email = user->find("email");
        if (email == user->end() || email->is_null())
            return std::string();
        return json::read_string(json::scalar_from(*email));
    }

}

Result<TokenResponse> read_token_response(nlohmann::json const& reply)
{
    if (!reply.is_object())
        return std::unexpected(json::invalid_type(json::scalar_from(reply), "struct TokenResponse"));
    TRY_ASSIGN(access, required_member(reply, "access_token", json::read_string));
    TRY_ASSIGN(refresh, required_member(reply, "refresh_token", json::read_string));
    TRY_ASSIGN(expires_in, required_member(reply, "expires_in", json::read_i64));
    TRY_ASSIGN(email, optional_user_email(reply));
    return TokenResponse { std::move(access), std::move(refresh), expires_in, std::move(email) };
}

int64_t expiry_after(int64_t now, int64_t expires_in)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(now, expires_in, &sum))
        return expires_in > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

}
