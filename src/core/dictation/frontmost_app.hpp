#pragma once

#include "platform/script_host.hpp"

#include <optional>
#include <string>

namespace tessaryn {

// The name of the application in front, asked of System Events. None when the question
// cannot be asked or answered, when the answer is empty, or when it is our own name.
[[nodiscard]] std::optional<std::string> capture_frontmost_app(platform::ScriptHost* scripts);

inline constexpr char const* FRONTMOST_APP_SCRIPT
    = "tell application \"System Events\" to get name of first application process whose frontmost is true";

}
