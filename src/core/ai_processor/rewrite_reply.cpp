#include "core/ai_processor/rewrite_reply.hpp"

#include "base/http/status_text.hpp"
#include "base/unicode/unicode_text.hpp"
#include "core/ai_processor/rewrite.hpp"

#include <fmt/format.h>

namespace tessaryn {

namespace {

    std::string answer_text(nlohmann::json const& reply)
    {
        auto content = reply.find("content");
        if (!reply.is_object() || content == reply.end() || !content->is_array() || content->empty())
            return {};
        auto const& first = content->front();
        if (!first.is_object())
            return {};
        auto text = first.find("text");
        if (text == first.end() || !text->is_string())
            return {};
        return text->get<std::string>();
    }

    Error api_error(long status, nlohmann::json const& body)
    {
        auto error = body.is_object() ? body.find("error") : body.end();
        if (error != body.end() && error->is_string())
            return Error(error->get<std::string>());
        std::string message = "Unknown API error";
        if (error != body.end() && error->is_object()) {
            auto inner = error->find("message");
            if (inner != error->end() && inner->is_string())
                message = inner->get<std::string>();
        }
        return Error(fmt::format("Claude API error ({}): {}", status_text(status), message));
    }

}

Result<std::string> read_rewrite_reply(long status, nlohmann::json const& body)
{
    if (status < 200 || status > 299)
        return std::unexpected(api_error(status, body));
    // An answer of dashes, invisible characters or control characters alone is no text
    // either: pasting it would replace the user's words with nothing they can read.
    auto text = rewrite_dashes(unicode::trim(answer_text(body)));
    if (!unicode::has_letter_or_digit(text))
        return fail("Claude returned no text");
    return text;
}

}
