#include "core/commands/command_table.hpp"
#include "core/commands/dispatcher.hpp"

namespace tessaryn {

CommandTable build_command_table()
{
    CommandTable table;
    register_settings_commands(table);
    return table;
}

}
