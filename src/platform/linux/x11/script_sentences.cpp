#include "platform/linux/x11/script_sentences.hpp"

namespace tessaryn::platform {

namespace {

    constexpr std::string_view FRONTMOST
        = "tell application \"System Events\" to get name of first application process whose frontmost is true";
    constexpr std::string_view PASTE = "tell application \"System Events\" to keystroke \"v\" using command down";
    constexpr std::string_view ACTIVATE_PREFIX = "tell application \"";
    constexpr std::string_view ACTIVATE_SUFFIX = "\" to activate";

    // The body of a string literal: \\ and \" stand for \ and ", a bare quote ends nothing.
    std::optional<std::string> unescape_literal(std::string_view body)
    {
        std::string out;
        for (size_t i = 0; i < body.size(); ++i) {
            char c = body[i];
            if (c == '"')
                return std::nullopt;
            if (c == '\\') {
                if (i + 1 >= body.size() || (body[i + 1] != '\\' && body[i + 1] != '"'))
                    return std::nullopt;
                c = body[++i];
            }
            out.push_back(c);
        }
        return out;
    }

}

std::optional<ScriptSentence> parse_script_sentence(std::string_view source)
{
    if (source == FRONTMOST)
        return AskFrontmostApplication {};
    if (source == PASTE)
        return PasteKeystroke {};
    if (source.size() >= ACTIVATE_PREFIX.size() + ACTIVATE_SUFFIX.size() && source.starts_with(ACTIVATE_PREFIX)
        && source.ends_with(ACTIVATE_SUFFIX)) {
        auto body
            = source.substr(ACTIVATE_PREFIX.size(), source.size() - ACTIVATE_PREFIX.size() - ACTIVATE_SUFFIX.size());
        if (auto name = unescape_literal(body))
            return ActivateApplication { std::move(*name) };
    }
    return std::nullopt;
}

}
