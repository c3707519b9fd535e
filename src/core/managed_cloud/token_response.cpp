#include "core/managed_cloud/token_response.hpp"

#include "core/settings/json_tree.hpp"

#include <limits>

namespace tessaryn {

namespace {

    Error invalid_type(nlohmann::json const& value, std::string_view expected)
    {
        return Error("invalid type: " + settings::describe_unexpected(settings::json_scalar_from(value)) + ", expected "
            + std::string(expected));
    }

    Result<std::string> required_string(nlohmann::json const& reply, char const* key)
    {
        auto found = reply.find(key);
        if (found == reply.end())
            return fail(std::string("missing field `") + key + "`");
        if (!found->is_string())
            return std::unexpected(invalid_type(*found, "a string"));
        return found->get<std::string>();
    }

    Result<int64_t> required_i64(nlohmann::json const& reply, char const* key)
    {
        auto found = reply.find(key);
        if (found == reply.end())
            return fail(std::string("missing field `") + key + "`");
        if (found->is_number_integer() && !found->is_number_unsigned())
            return found->get<int64_t>();
        if (found->is_number_unsigned()) {
            auto value = found->get<uint64_t>();
            if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return static_cast<int64_t>(value);
            return fail("invalid value: integer `" + found->dump() + "`, expected i64");
        }
        return std::unexpected(invalid_type(*found, "i64"));
    }

    Result<std::string> optional_user_email(nlohmann::json const& reply)
    {
        auto user = reply.find("user");
        if (user == reply.end() || user->is_null())
            return std::string();
        if (!user->is_object())
            return std::unexpected(invalid_type(*user, "struct TokenUser"));
        auto email = user->find("email");
        if (email == user->end() || email->is_null())
            return std::string();
        if (!email->is_string())
            return std::unexpected(invalid_type(*email, "a string"));
        return email->get<std::string>();
    }

}

Result<TokenResponse> read_token_response(nlohmann::json const& reply)
{
    if (!reply.is_object())
        return std::unexpected(invalid_type(reply, "struct TokenResponse"));
    TRY_ASSIGN(access, required_string(reply, "access_token"));
    TRY_ASSIGN(refresh, required_string(reply, "refresh_token"));
    TRY_ASSIGN(expires_in, required_i64(reply, "expires_in"));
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
