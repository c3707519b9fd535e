#include "base/log/log.hpp"
#include "base/unicode/utf8.hpp"
#include "core/paste/paste_steps.hpp"

namespace tessaryn::paste {

namespace {

    void log_script_error(std::optional<platform::ScriptErrorInfo> const& error)
    {
        if (!error) {
            log::warn(TARGET, "NSAppleScript failed with no error dict (unexpected)");
            return;
        }
        auto message = error->message ? replace_ill_formed_utf8(*error->message) : std::string("<no message>");
        auto brief = error->brief_message ? replace_ill_formed_utf8(*error->brief_message) : std::string("<no brief>");
        log::warn(TARGET, "NSAppleScript error {}: {} (brief: {})", error->number.value_or(0), message, brief);
    }

}

bool send_paste_keystroke(platform::ScriptHost* scripts)
{
    auto script = scripts ? scripts->compile(PASTE_KEYSTROKE_SCRIPT) : nullptr;
    if (!script) {
        log::warn(TARGET, "NSAppleScript init returned null");
        return false;
    }
    auto outcome = script->execute();
    if (!outcome.success) {
        log_script_error(outcome.error);
        return false;
    }
    log::info(TARGET, "✅ Paste keystroke posted via NSAppleScript (in-process)");
    return true;
}

}
