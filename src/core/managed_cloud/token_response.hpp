#pragma once

#include "base/error/error.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tessaryn {

// The backend's answer to a successful token request.
struct TokenResponse {
    std::string access_token;
    std::string refresh_token;
    int64_t expires_in { 0 };
    // "user"."email", empty when the reply names none.
    std::string email;
};

// Strict: both tokens must be strings and "expires_in" an integer that fits 64 signed
// bits (no fraction, no exponent); "user" is an object or null; other keys are ignored.
[[nodiscard]] Result<TokenResponse> read_token_response(nlohmann::json const& reply);

// now + expires_in, held at the ends of the 64-bit range instead of overflowing.
[[nodiscard]] int64_t expiry_after(int64_t now, int64_t expires_in);

}
