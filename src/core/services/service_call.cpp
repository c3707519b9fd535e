#include "core/services/service_call.hpp"

#include "base/json/bounded_json.hpp"

#include <optional>

namespace tessaryn::service_call {

bool is_valid_header_value(std::string_view value)
{
    for (unsigned char byte : value) {
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return false;
    }
    return true;
}

std::string compact(nlohmann::json const& body)
{
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Outcome send_json(http::Request request)
{
    for (auto const& header : request.headers) {
        if (!is_valid_header_value(header.value))
            return NotReached { Error("invalid value for header " + header.name) };
    }

    std::optional<long> status;
    std::string body;
    bool too_large = false;
    http::StreamHandlers handlers;
    handlers.on_start = [&](long code, std::optional<uint64_t>) {
        status = code;
        return true;
    };
    handlers.on_data = [&](std::string_view chunk) {
        if (body.size() + chunk.size() > MAX_REPLY_BYTES) {
            too_large = true;
            return false;
        }
        body.append(chunk);
        return true;
    };
    auto streamed = http::stream(request, handlers);
    if (too_large)
        return Unreadable { Error("reply body larger than " + std::to_string(MAX_REPLY_BYTES) + " bytes") };
    if (!streamed) {
        // Once the status line arrived, a failure is one of reading the body.
        if (status)
            return Unreadable { streamed.error() };
        return NotReached { streamed.error() };
    }

    auto parsed = bounded::parse_json(body);
    if (!parsed)
        return Unreadable { parsed.error() };
    return Reply { *streamed, std::move(*parsed) };
}

}
