#include "core/transcription/cloud/transcription_reply.hpp"

#include "base/http/status_text.hpp"
#include "base/unicode/unicode_text.hpp"

#include <fmt/format.h>

namespace tessaryn {

namespace {

    std::string error_message_of(nlohmann::json const& body)
    {
        if (body.is_object()) {
            auto error = body.find("error");
            if (error != body.end() && error->is_object()) {
                auto message = error->find("message");
                if (message != error->end() && message->is_string())
                    return message->get<std::string>();
            }
        }
        return "Unknown API error";
    }

    std::string text_of(nlohmann::json const& body)
    {
        if (body.is_object()) {
            auto text = body.find("text");
            if (text != body.end() && text->is_string())
                return text->get<std::string>();
        }
        return {};
    }

}

Result<std::string> read_transcription_reply(long status, nlohmann::json const& body)
{
    if (status < 200 || status > 299)
        return fail(fmt::format("Whisper API error ({}): {}", status_text(status), error_message_of(body)));
    return unicode::trim(text_of(body));
}

}
