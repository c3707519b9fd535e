#include "app/startup.hpp"
#include "core/state/app_state.hpp"

namespace tessaryn::app {

// FIXME: hand every page command to the core's command dispatcher once it is part of the
// build; until then two read-only commands of the shared state answer.
shell::CommandDispatcher program_command_dispatcher()
{
    return [](shell::AppHandle& app, shell::CommandInvocation const& invocation, shell::PluginReply reply) {
        auto state = app.try_state<AppState>();
        if (invocation.command == "get_recording_state" && state) {
            reply(nlohmann::json(state->is_recording->load()));
            return true;
        }
        if (invocation.command == "get_current_mode" && state) {
            std::lock_guard lock(state->current_mode->mutex);
            reply(nlohmann::json(state->current_mode->value));
            return true;
        }
        return false;
    };
}

}
