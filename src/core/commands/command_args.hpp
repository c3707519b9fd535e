#pragma once

// Reading a command's arguments from the page's JSON object. Every failure is the text
// the page receives: "invalid args `modeId` for command `set_current_mode`: command
// set_current_mode missing required key modeId", or for a mistyped value
// "invalid args `openaiApiKey` for command `save_settings`: invalid type: integer `5`, expected a string".
//
//     auto mode_id = string_arg(args, "set_current_mode", "modeId");
//     if (!mode_id)
//         return std::unexpected(mode_id.error());

#include "base/error/error.hpp"
#include "core/settings/config.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessaryn {

[[nodiscard]] Error invalid_args(std::string_view command, std::string_view key, std::string_view reason);

// A required argument, converted by `convert`, whose error message is the mismatch reason.
[[nodiscard]] Result<nlohmann::json const*> required_arg(
    nlohmann::json const& args, std::string_view command, std::string_view key);

[[nodiscard]] Result<std::string> string_arg(
    nlohmann::json const& args, std::string_view command, std::string_view key);
[[nodiscard]] Result<bool> bool_arg(nlohmann::json const& args, std::string_view command, std::string_view key);
// Absent or null: none.
[[nodiscard]] Result<std::optional<std::string>> optional_string_arg(
    nlohmann::json const& args, std::string_view command, std::string_view key);
// With the settings file's HotkeyConfig rules ("newHotkey" of "set_hotkey").
[[nodiscard]] Result<HotkeyConfig> hotkey_arg(
    nlohmann::json const& args, std::string_view command, std::string_view key);

}
