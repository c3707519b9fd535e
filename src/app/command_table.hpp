#pragma once

#include "core/commands/command_table.hpp"

namespace tessaryn::app {

// The program's whole command table: every module's page commands.
//
//     auto table = app::build_command_table();
[[nodiscard]] CommandTable build_command_table();

}
