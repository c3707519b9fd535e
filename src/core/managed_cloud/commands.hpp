#pragma once

#include "core/commands/command_table.hpp"

namespace tessaryn {

// Adds the account commands of the managed cloud.
void register_managed_cloud_commands(CommandTable& table);

}
