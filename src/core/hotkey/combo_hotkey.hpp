#pragma once

#include "base/error/error.hpp"
#include "core/settings/config.hpp"
#include "shell/app_handle.hpp"
#include "shell/global_shortcuts.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaryn {

// The combination a saved "combo" hotkey stands for; none when the key names no key.
//
//     parse_hotkey({ ComboModifier::Cmd, ComboModifier::Shift }, " r ") // Super+Shift, "KeyR"
[[nodiscard]] std::optional<shell::Shortcut> parse_hotkey(
    std::vector<ComboModifier> const& modifiers, std::string_view key);

// "[Cmd, Shift]": the modifiers in stored order, as the log lines write them.
[[nodiscard]] std::string modifier_list_text(std::vector<ComboModifier> const& modifiers);

// Registers the combination through the global-shortcut plugin, on the main thread; the
// caller waits. "Invalid hotkey key: {}" when the key names no key.
[[nodiscard]] Result<void> register_combo_hotkey(
    shell::AppHandle& app, std::vector<ComboModifier> const& modifiers, std::string_view key);
// A key that names no key has nothing to unregister and succeeds.
[[nodiscard]] Result<void> unregister_combo_hotkey(
    shell::AppHandle& app, std::vector<ComboModifier> const& modifiers, std::string_view key);

// The plugin's one handler: a press toggles the recording, a release is ignored.
void handle_shortcut(shell::AppHandle& app, shell::Shortcut const& shortcut, shell::ShortcutState state);

}
