#pragma once

#include "app/command_table.hpp"
#include "core/commands/dispatcher.hpp"
#include "core/services/platform_services.hpp"
#include "core/state/app_state.hpp"
#include "headless/headless_app.hpp"
#include "headless/in_memory_credential_store.hpp"
#include "support/recording_opener.hpp"

#include <future>
#include <memory>

namespace tessaryn::test_support {

// A headless application with AppState and PlatformServices registered (in-memory
// credentials, a recording opener), and a way to run one page command and wait for its
// reply.
//
//     HeadlessCore core;
//     auto reply = core.invoke("set_current_mode", {{"modeId", "poetry-bars"}});
struct HeadlessCore {
    HeadlessCore()
    {
        app.managed_state().manage(state);
        app.managed_state().manage(
            std::make_shared<PlatformServices>(PlatformServices { credentials, nullptr, nullptr, opener }));
    }

    // None when the dispatcher did not handle the name.
    std::optional<CommandResponse> invoke(std::string_view command, nlohmann::json args = nlohmann::json::object())
    {
        auto replied = std::make_shared<std::promise<CommandResponse>>();
        auto reply = replied->get_future();
        if (!invoke_handler(table, app, command, std::move(args),
                [replied](CommandResponse response) { replied->set_value(std::move(response)); }))
            return std::nullopt;
        return reply.get();
    }

    headless::HeadlessApp app { { .workers = 2 } };
    std::shared_ptr<AppState> state { std::make_shared<AppState>() };
    std::shared_ptr<headless::InMemoryCredentialStore> credentials {
        std::make_shared<headless::InMemoryCredentialStore>()
    };
    std::shared_ptr<RecordingOpener> opener { std::make_shared<RecordingOpener>() };
    CommandTable table { app::build_command_table() };
};

}
