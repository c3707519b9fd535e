#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tessaryn::platform {

// The automation sentences the program sends, recognised exactly.
struct AskFrontmostApplication { };
struct ActivateApplication {
    std::string name; // unescaped
};
struct PasteKeystroke { };

using ScriptSentence = std::variant<AskFrontmostApplication, ActivateApplication, PasteKeystroke>;

// None for any other text, including an application name whose string literal is broken
// (an unescaped quote, a dangling backslash).
[[nodiscard]] std::optional<ScriptSentence> parse_script_sentence(std::string_view source);

}
