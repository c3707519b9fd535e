#include "base/log/log.hpp"
#include "base/unicode/utf8.hpp"
#include "core/paste/paste.hpp"
#include "core/paste/paste_steps.hpp"

#include <fmt/format.h>

#include <chrono>
#include <thread>

namespace tessaryn {

namespace paste {

    std::string escape_script_string(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (char c : text) {
            if (c == '\\' || c == '"')
                out.push_back('\\');
            out.push_back(c);
        }
        return out;
    }

    std::string activate_script(std::string_view name)
    {
        return fmt::format("tell application \"{}\" to activate", escape_script_string(name));
    }

}

void activate_target_app(platform::ScriptHost& scripts, std::string_view name)
{
    auto exit = scripts.run_process(paste::activate_script(name));
    if (!exit) {
        log::warn(paste::TARGET, "osascript activate spawn failed: {}", exit.error().message());
        return;
    }
    if (!exit->success) {
        log::warn(paste::TARGET, "Could not reactivate '{}': {}", name, replace_ill_formed_utf8(exit->standard_error));
        return;
    }
    log::info(paste::TARGET, "🎯 Reactivated target app: {}", name);
    // Give the window manager time to raise the window before the keystroke.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}
