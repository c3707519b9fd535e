#pragma once

// What both script hosts (X11 and Wayland) answer alike: the numbers AppleScript gives the
// same failures, the texts of a failed run, and the compiled script that can only press
// the paste keystroke.

#include "platform/linux/x11/script_sentences.hpp"
#include "platform/script_host.hpp"

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tessaryn::platform::script_outcomes {

inline constexpr int64_t ERROR_SYNTAX = -2741;
inline constexpr int64_t ERROR_NOT_RUNNING = -600;
inline constexpr int64_t ERROR_NOT_ALLOWED = 1002;

[[nodiscard]] inline ScriptProcessExit failed_run(std::string const& message)
{
    return ScriptProcessExit { false, 1, "", fmt::format("execution error: {}\n", message) };
}

[[nodiscard]] inline InProcessScriptOutcome failed_script(int64_t number, std::string message, std::string brief)
{
    return InProcessScriptOutcome { false, ScriptErrorInfo { number, std::move(message), std::move(brief) } };
}

// The in-process script: the paste keystroke, or the syntax error for any other sentence.
class PasteKeystrokeScript final : public InProcessScript {
public:
    PasteKeystrokeScript(std::optional<ScriptSentence> sentence, std::function<InProcessScriptOutcome()> press)
        : m_sentence(std::move(sentence))
        , m_press(std::move(press))
    {
    }

    InProcessScriptOutcome execute() override
    {
        if (!m_sentence || !std::holds_alternative<PasteKeystroke>(*m_sentence))
            return failed_script(ERROR_SYNTAX, "This script is not one the program can run.", "Unsupported script");
        return m_press();
    }

private:
    std::optional<ScriptSentence> m_sentence;
    std::function<InProcessScriptOutcome()> m_press;
};

}
