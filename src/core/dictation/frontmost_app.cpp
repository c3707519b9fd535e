#include "core/dictation/frontmost_app.hpp"

#include "base/unicode/icu_text.hpp"

namespace tessaryn {

std::optional<std::string> capture_frontmost_app(platform::ScriptHost* scripts)
{
    if (!scripts)
        return std::nullopt;
    auto exit = scripts->run_process(FRONTMOST_APP_SCRIPT);
    if (!exit || !exit->success)
        return std::nullopt;
    auto name = trim_unicode_whitespace(decode_utf8_lossy(exit->standard_output));
    if (name.empty() || name == "Tessaryn")
        return std::nullopt;
    return name;
}

}
