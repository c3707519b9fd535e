#include "core/dictation/frontmost_app.hpp"

#include "base/unicode/unicode_text.hpp"
#include "base/unicode/utf8.hpp"

namespace tessaryn {

std::optional<std::string> capture_frontmost_app(platform::ScriptHost* scripts)
{
    if (!scripts)
        return std::nullopt;
    auto exit = scripts->run_process(FRONTMOST_APP_SCRIPT);
    if (!exit || !exit->success)
        return std::nullopt;
    auto name = unicode::trim(replace_ill_formed_utf8(exit->standard_output));
    if (name.empty() || name == "Tessaryn")
        return std::nullopt;
    return name;
}

}
