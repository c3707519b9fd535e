#pragma once

#include "core/error/error.hpp"
#include "core/settings/config.hpp"
#include "shell/app_handle.hpp"
#include "shell/global_shortcuts.hpp"

#include <string_view>
#include <vector>

namespace tessaryn {

// Installs a key combination through the global-shortcut plugin (on the main thread).
Result<void> register_combo_hotkey(shell::AppHandle& app, std::vector<ComboModifier> const& modifiers, std::string_view key);
Result<void> unregister_combo_hotkey(shell::AppHandle& app);

// The plugin's one handler: a press toggles the recording, a release is ignored.
void handle_shortcut(shell::AppHandle& app, shell::Shortcut const& shortcut, shell::ShortcutState state);

}
