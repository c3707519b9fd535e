#pragma once

#include "core/error/error.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// Reads a page command's named argument with the dispatcher's refusal texts:
// "invalid args `email` for command `managed_cloud_sign_in`: command
// managed_cloud_sign_in missing required key email".
namespace tessaryn::command_args {

[[nodiscard]] Result<std::string> read_string(nlohmann::json const& args, std::string_view command, std::string_view key);
[[nodiscard]] Result<bool> read_bool(nlohmann::json const& args, std::string_view command, std::string_view key);

}
