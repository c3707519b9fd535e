#pragma once

#include "core/commands/command_table.hpp"

namespace tessaryn {

// Adds the custom dictionary's commands.
void register_dictionary_commands(CommandTable& table);

}
