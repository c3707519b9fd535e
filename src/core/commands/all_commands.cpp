#include "core/commands/command_table.hpp"
#include "core/commands/dispatcher.hpp"

namespace tessaryn {

CommandTable build_command_table()
{
    CommandTable table;
    register_settings_commands(table);
    register_dictionary_commands(table);
    register_managed_cloud_commands(table);
    register_whisper_model_commands(table);
    register_hotkey_commands(table);
    register_readiness_commands(table);
    return table;
}

}
