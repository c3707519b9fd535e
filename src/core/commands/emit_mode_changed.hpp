#pragma once

#include "base/error/error.hpp"
#include "shell/app_handle.hpp"

#include <string_view>

namespace tessaryn {

// Broadcasts "mode-changed" with the id as a JSON string to every page and core listener
// (the tray moves its check mark on it).
Result<void> emit_mode_changed(shell::AppHandle& app, std::string_view mode_id);

}
