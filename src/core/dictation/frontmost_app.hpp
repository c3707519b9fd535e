#pragma once

#include "platform/automation.hpp"

#include <optional>

namespace tessaryn {

// The window in front, where the paste goes back to. None when the desktop cannot tell,
// when the window has no name, or when it is one of our own; its name is made valid
// UTF-8 and trimmed.
[[nodiscard]] std::optional<platform::DesktopWindow> capture_front_window(platform::Automation* automation);

}
