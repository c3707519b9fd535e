#pragma once

#include "core/commands/command_table.hpp"

namespace tessaryn {

// Adds "set_hotkey" and "get_hotkey_status".
void register_hotkey_commands(CommandTable& table);

}
