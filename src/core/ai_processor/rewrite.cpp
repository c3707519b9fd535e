#include "core/ai_processor/rewrite.hpp"

#include "base/log/log.hpp"
#include "base/unicode/unicode_text.hpp"
#include "core/ai_processor/modes.hpp"
#include "core/ai_processor/rewrite_reply.hpp"
#include "core/dictionary/correction_terms.hpp"
#include "core/services/service_call.hpp"
#include "core/services/service_timeout.hpp"

#include <fmt/format.h>

namespace tessaryn {

namespace {

    constexpr std::string_view LOG_TARGET = "tessaryn_lib::ai_processor";
    constexpr std::string_view MODEL = "claude-haiku-4-5-20251001";
    constexpr std::string_view NO_KEY_MESSAGE
        = "Anthropic API key not set. Add ANTHROPIC_API_KEY to your environment or set it in Settings.";
    constexpr std::string_view NOT_REACHED_MESSAGE = "Failed to reach Claude API — check your internet connection";
    constexpr std::string_view UNREADABLE_MESSAGE = "Failed to parse Claude API response";

    std::string system_prompt(ModeEntry const& mode, std::vector<DictEntry> const& dictionary)
    {
        auto terms = correction_terms(dictionary);
        std::string sentence;
        if (!terms.empty())
            sentence = fmt::format(
                "The user uses these proper nouns; spell them exactly as written: {}.", fmt::join(terms, ", "));
        auto trimmed = unicode::trim(sentence);
        if (trimmed.empty())
            return std::string(mode.system_prompt);
        return fmt::format("{}\n\n{}", mode.system_prompt, trimmed);
    }

    std::string user_content(std::string_view transcript)
    {
        return fmt::format("Here is the voice note transcript. Apply your mode to it now and output the result.\n\n"
                           "<voice_note>\n{}\n</voice_note>",
            transcript);
    }

    std::string request_body(std::string const& system, std::string const& content)
    {
        nlohmann::json body = {
            { "max_tokens", 1024 },
            { "messages", nlohmann::json::array({ { { "content", content }, { "role", "user" } } }) },
            { "model", MODEL },
            { "system", system },
            { "temperature", 0.3 },
        };
        return service_call::compact(body);
    }

    http::Request route_request(ClaudeRoute const& route, std::string body)
    {
        http::Request request { .method = "POST" };
        request.body = std::move(body);
        // A dictation waits for this answer before it pastes anything.
        request.total_timeout = dictation_service_timeout();
        if (auto const* byok = std::get_if<ClaudeRoute::Byok>(&route.value)) {
            request.url = http::service_origin("TESSARYN_ANTHROPIC_BASE_URL", TESSARYN_DEFAULT_ANTHROPIC_BASE_URL)
                + "/v1/messages";
            request.headers = { { "x-api-key", byok->api_key }, { "anthropic-version", "2023-06-01" },
                { "content-type", "application/json" } };
        } else {
            auto const& managed = std::get<ClaudeRoute::ManagedCloud>(route.value);
            request.url = http::service_origin("TESSARYN_PROXY_BASE_URL", TESSARYN_DEFAULT_PROXY_BASE_URL)
                + "/api/claude-proxy";
            request.headers
                = { { "authorization", "Bearer " + managed.access_token }, { "content-type", "application/json" } };
        }
        return request;
    }

    Result<std::string> judge_reply(service_call::Outcome outcome)
    {
        if (auto* not_reached = std::get_if<service_call::NotReached>(&outcome))
            return fail(std::string(NOT_REACHED_MESSAGE), std::move(not_reached->cause));
        if (auto* unreadable = std::get_if<service_call::Unreadable>(&outcome))
            return fail(std::string(UNREADABLE_MESSAGE), std::move(unreadable->cause));

        auto const& reply = std::get<service_call::Reply>(outcome);
        auto result = read_rewrite_reply(reply.status, reply.body);
        if (result)
            log::info(LOG_TARGET, "Claude returned {} chars", unicode::count_chars(*result));
        return result;
    }

}

Result<std::string> rewrite_with_mode(std::string_view transcript, std::string_view mode_id,
    std::vector<DictEntry> const& custom_dictionary, ClaudeRoute const& route)
{
    auto mode = find_mode(mode_id);
    if (!mode)
        return fail(fmt::format("Unknown mode: {}", mode_id));
    if (mode->system_prompt.empty()) {
        log::info(LOG_TARGET, "Raw mode — skipping Claude");
        return std::string(transcript);
    }

    auto system = system_prompt(*mode, custom_dictionary);
    auto const* byok = std::get_if<ClaudeRoute::Byok>(&route.value);
    if (byok && byok->api_key.empty())
        return fail(std::string(NO_KEY_MESSAGE));
    log::info(LOG_TARGET, "Processing through Claude with mode: {} (route: {})", mode->label,
        byok ? "BYOK" : "Managed Cloud");

    auto request = route_request(route, request_body(system, user_content(transcript)));
    return judge_reply(service_call::send_json(std::move(request)));
}

}
