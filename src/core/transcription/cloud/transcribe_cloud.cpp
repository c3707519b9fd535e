#include "base/http/http_client.hpp"
#include "base/json/bounded_json.hpp"
#include "base/log/log.hpp"
#include "core/services/service_timeout.hpp"
#include "core/transcription/cloud/transcription_reply.hpp"
#include "core/transcription/transcription.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::TRANSCRIPTION_CLOUD;
    constexpr char const* REACH_ERROR = "Failed to reach Whisper API — check your internet connection";
    constexpr char const* PARSE_ERROR = "Failed to parse Whisper API response";
    // A transcript reply is a few kilobytes; anything near this is not one.
    constexpr size_t MAX_REPLY_BYTES = 8u << 20;

    // A header value may not hold control characters other than horizontal tab; a key with
    // a line break would otherwise split the request's head.
    bool valid_header_value(std::string_view value)
    {
        return std::ranges::none_of(value, [](char c) {
            auto byte = static_cast<unsigned char>(c);
            return (byte < 0x20 && byte != '\t') || byte == 0x7F;
        });
    }

    struct Reply {
        long status { 0 };
        std::string body;
    };

    // Sends the request and reads the whole body. A failure after the reply's head arrived
    // is a read failure, which the caller reports like a body that is not JSON.
    Result<Reply> exchange(http::Request const& request, bool& head_received)
    {
        Reply reply;
        bool too_large = false;
        http::StreamHandlers handlers;
        handlers.on_start = [&](long status, std::optional<uint64_t>) {
            head_received = true;
            reply.status = status;
            return true;
        };
        handlers.on_data = [&](std::string_view chunk) {
            if (reply.body.size() + chunk.size() > MAX_REPLY_BYTES) {
                too_large = true;
                return false;
            }
            reply.body.append(chunk);
            return true;
        };
        auto status = http::stream(request, handlers);
        if (too_large)
            return fail("reply body larger than " + std::to_string(MAX_REPLY_BYTES) + " bytes");
        if (!status)
            return std::unexpected(status.error());
        reply.status = *status;
        return reply;
    }

}

Result<std::string> transcribe_cloud(std::string wav, std::string prompt, std::string api_key)
{
    if (api_key.empty())
        return fail("OpenAI API key not set. Add OPENAI_API_KEY to your environment or set it in Settings.");

    http::Request request { .method = "POST" };
    request.url = http::service_origin("TESSARYN_OPENAI_BASE_URL", TESSARYN_DEFAULT_OPENAI_BASE_URL)
        + "/v1/audio/transcriptions";
    request.form.push_back(
        { .name = "file", .data = std::move(wav), .file_name = "audio.wav", .content_type = "audio/wav" });
    request.form.push_back({ .name = "model", .data = "whisper-1" });
    request.form.push_back({ .name = "prompt", .data = std::move(prompt) });
    request.max_response_bytes = MAX_REPLY_BYTES;
    // A stalled reply fails the dictation; it never pastes late, out of order.
    request.total_timeout = dictation_service_timeout();

    log::info(TARGET, "Sending audio to Whisper API...");
    if (!valid_header_value(api_key))
        return fail(REACH_ERROR, Error("the API key holds a character that a header value may not hold"));
    request.headers.push_back({ "Authorization", "Bearer " + api_key });

    bool head_received = false;
    auto reply = exchange(request, head_received);
    if (!reply)
        return fail(head_received ? PARSE_ERROR : REACH_ERROR, reply.error());

    auto parsed = bounded::parse_json(reply->body);
    if (!parsed)
        return fail(PARSE_ERROR, context("the reply is not JSON", parsed.error()));
    return read_transcription_reply(reply->status, *parsed);
}

}
