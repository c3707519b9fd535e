#pragma once

#include "platform/script_host.hpp"
#include "shell/app_handle.hpp"

#include <string>
#include <string_view>

namespace tessaryn {

// Brings the remembered application to the front again; blocks the calling worker.
void activate_target_app(platform::ScriptHost& scripts, std::string_view name);

// On the main thread: the text onto the pasteboard, 50 ms, then the paste keystroke.
void paste_text(shell::AppHandle& app, std::string text);

}
