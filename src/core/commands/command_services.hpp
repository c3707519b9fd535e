#pragma once

#include "base/error/error.hpp"
#include "core/commands/command_table.hpp"
#include "platform/credential_store.hpp"
#include "platform/opener.hpp"
#include "shell/app_handle.hpp"

#include <memory>
#include <string_view>

namespace tessaryn {

// The platform facilities a command body needs, from the managed PlatformServices; an
// error naming the command when they are not registered.
[[nodiscard]] Result<std::shared_ptr<platform::CredentialStore>> command_credentials(
    shell::AppHandle& app, std::string_view command);
[[nodiscard]] Result<std::shared_ptr<platform::Opener>> command_opener(shell::AppHandle& app, std::string_view command);

// Adds a command, ending the process when the name is taken: two bodies for one name
// is a program error.
void add_command(CommandTable& table, std::string name, CommandKind kind, CommandBody body);

}
