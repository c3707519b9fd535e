#include "core/commands/dispatcher.hpp"

#include "base/runtime/runtime.hpp"

#include <fmt/format.h>

#include <exception>

namespace tessaryn {

namespace {

    CommandResponse run_body(CommandBody const& body, shell::AppHandle& app, nlohmann::json const& args)
    {
        try {
            auto result = body(app, args);
            if (!result)
                return std::unexpected(result.error().message());
            return std::move(*result);
        } catch (std::exception const& error) {
            return std::unexpected(std::string(error.what()));
        }
    }

}

bool invoke_handler(
    CommandTable const& table, shell::AppHandle& app, std::string_view command, nlohmann::json args, CommandReply reply)
{
    auto const* entry = table.find(command);
    if (!entry)
        return false;
    if (entry->kind == CommandKind::Sync) {
        reply(run_body(entry->body, app, args));
        return true;
    }
    app.runtime().spawn([body = entry->body, &app, args = std::move(args), reply = std::move(reply)] {
        reply(run_body(body, app, args));
    });
    return true;
}

std::string command_not_found(std::string_view command)
{
    return fmt::format("Command {} not found", command);
}

}
