#pragma once

#include "core/commands/command_table.hpp"

namespace tessaryn {

// Adds the local model's status and download commands.
void register_whisper_model_commands(CommandTable& table);

}
