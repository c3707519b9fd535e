#pragma once

#include "core/commands/command_table.hpp"

namespace tessaryn {

// Adds the settings, mode, onboarding and install-location commands ("get_settings", …).
void register_settings_commands(CommandTable& table);

}
