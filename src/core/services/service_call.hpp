#pragma once

#include "base/error/error.hpp"
#include "base/http/http_client.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <variant>

// One JSON request to a web service, with the stages a caller reports differently:
// the peer never answered, its body could not be read or parsed, or a parsed reply.
namespace tessaryn::service_call {

struct NotReached {
    Error cause;
};
struct Unreadable {
    Error cause;
};
struct Reply {
    long status { 0 };
    nlohmann::json body;
};

using Outcome = std::variant<NotReached, Unreadable, Reply>;

// Replies larger than this are refused as unreadable: the services answer a few KiB.
inline constexpr size_t MAX_REPLY_BYTES = 1u << 20;

// A header value must not carry control characters, which would split the request.
[[nodiscard]] bool is_valid_header_value(std::string_view value);

// Sends the request (its header values checked first) and parses the reply body as JSON.
[[nodiscard]] Outcome send_json(http::Request request);

// Compact JSON with sorted keys; invalid UTF-8 in strings is replaced, never thrown.
[[nodiscard]] std::string compact(nlohmann::json const& body);

}
