#pragma once

#include "base/error/error.hpp"
#include "shell/plugin.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace tessaryn::shell {

// "invalid args `{key}` for command `{command}`: {reason}", the refusal every command
// gives for a missing or mistyped argument.
[[nodiscard]] Error invalid_args(shell::PluginCall const& call, std::string_view key, std::string_view reason);

// The argument `key`, refused as missing when the call has none (or null).
[[nodiscard]] Result<nlohmann::json const*> required_arg(shell::PluginCall const& call, std::string_view key);

// The argument `key` when present and not null.
[[nodiscard]] nlohmann::json const* optional_arg(shell::PluginCall const& call, std::string_view key);

}
