#include "app/command_table.hpp"
#include "app/startup.hpp"
#include "core/commands/dispatcher.hpp"

#include <memory>

namespace tessaryn::app {

// Every page command without the "plugin:" prefix goes to the core's dispatcher.
shell::CommandDispatcher program_command_dispatcher()
{
    auto table = std::make_shared<CommandTable const>(app::build_command_table());
    return [table](shell::AppHandle& app, shell::CommandInvocation const& invocation, shell::PluginReply reply) {
        return invoke_handler(
            *table, app, invocation.command, invocation.args, [reply = std::move(reply)](CommandResponse response) {
                if (response)
                    reply(std::move(*response));
                else
                    reply(std::unexpected(Error(std::move(response.error()))));
            });
    };
}

}
