#pragma once

#include "core/commands/command_table.hpp"
#include "shell/app_handle.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace tessaryn {

// What the calling page receives: the result, or the error's outermost message only.
using CommandResponse = std::expected<CommandValue, std::string>;
using CommandReply = std::function<void(CommandResponse)>;

// Runs one page command. Returns false, without replying, when the table has no command
// of exactly that name; the shell then answers "Command {} not found". Otherwise replies
// exactly once: before returning for a synchronous command, from a runtime task for an
// asynchronous one. A body that throws is answered with the exception's text.
//
//     bool handled = invoke_handler(table, app, "get_settings", nlohmann::json::object(), reply);
bool invoke_handler(CommandTable const& table, shell::AppHandle& app, std::string_view command, nlohmann::json args,
    CommandReply reply);

// The shell's own answer for a name the dispatcher does not handle.
[[nodiscard]] std::string command_not_found(std::string_view command);

}
