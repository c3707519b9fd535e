#include "app/command_table.hpp"

#include "core/commands/settings_commands.hpp"
#include "core/dictionary/dictionary_commands.hpp"
#include "core/hotkey/hotkey_commands.hpp"
#include "core/managed_cloud/commands.hpp"
#include "core/readiness/readiness.hpp"
#include "core/whisper_model/model_commands.hpp"

namespace tessaryn::app {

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
