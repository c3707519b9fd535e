#pragma once

#include "base/error/error.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The HTTP client: a fresh libcurl handle for every call, TLS verified, no time-out
// unless the caller sets one. Transport failures are errors; any HTTP status is a
// response the caller judges.
//
//     http::Request request { .method = "POST", .url = base + "/v1/messages" };
//     request.headers.push_back({ "content-type", "application/json" });
//     auto response = http::send(request);
namespace tessaryn::http {

struct Header {
    std::string name;
    std::string value;
};

// One part of a multipart/form-data body; a part with a file name is sent as a file.
struct FormPart {
    std::string name;
    std::string data;
    std::optional<std::string> file_name;
    std::optional<std::string> content_type;
};

struct Request {
    std::string method { "GET" };
    std::string url;
    std::vector<Header> headers;
    std::string body;
    // When not empty the body is multipart/form-data built from these parts, in order.
    std::vector<FormPart> form;
    std::optional<std::chrono::seconds> total_timeout;
    // 0 means redirects are answered as responses, not followed.
    long max_redirects { 0 };
    // A larger reply body fails the call, so a hostile peer cannot exhaust memory.
    size_t max_response_bytes { 32u << 20 };
};

struct Response {
    long status { 0 };
    std::vector<Header> headers;
    std::string body;

    // Case-insensitive lookup of the last header with this name.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

[[nodiscard]] Result<Response> send(Request const& request);

// A streamed reply: `on_start` sees the final status and the announced length (none
// when the peer sent no Content-Length) as soon as the reply's head is complete, so a
// body that breaks off (even before its first byte) fails after `on_start` ran; `on_data`
// gets the body in pieces. Either returns false to abort the transfer, which then fails
// with "aborted".
struct StreamHandlers {
    std::function<bool(long status, std::optional<uint64_t> content_length)> on_start;
    std::function<bool(std::string_view chunk)> on_data;
};

// Returns the final status once the body has been received whole.
[[nodiscard]] Result<long> stream(Request const& request, StreamHandlers const& handlers);

// The origin of a service: the environment variable when set and not empty, else the
// built-in address; any trailing '/' is removed so that paths can be appended.
[[nodiscard]] std::string service_origin(char const* environment_variable, std::string_view built_in);

}
