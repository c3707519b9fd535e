#include "base/log/log.hpp"
#include "base/unicode/utf8.hpp"
#include "core/paste/paste_steps.hpp"

#include <fmt/format.h>

namespace tessaryn::paste {

namespace {

    Error script_error(std::optional<platform::ScriptErrorInfo> const& error)
    {
        if (!error)
            return Error("NSAppleScript failed with no error dict (unexpected)");
        auto message = error->message ? replace_ill_formed_utf8(*error->message) : std::string("<no message>");
        auto brief = error->brief_message ? replace_ill_formed_utf8(*error->brief_message) : std::string("<no brief>");
        return Error(fmt::format("NSAppleScript error {}: {} (brief: {})", error->number.value_or(0), message, brief));
    }

}

Result<void> send_paste_keystroke(platform::ScriptHost* scripts)
{
    auto script = scripts ? scripts->compile(PASTE_KEYSTROKE_SCRIPT) : nullptr;
    if (!script)
        return fail("NSAppleScript init returned null");
    auto outcome = script->execute();
    if (!outcome.success)
        return std::unexpected(script_error(outcome.error));
    log::info(TARGET, "✅ Paste keystroke posted via NSAppleScript (in-process)");
    return {};
}

}
