#include "core/commands/command_services.hpp"

#include "core/services/platform_services.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace tessaryn {

namespace {

    Error not_managed(std::string_view command)
    {
        return Error(fmt::format("state not managed for field `services` on command `{}`. You must call `.manage()` "
                                 "before using this command",
            command));
    }

}

Result<std::shared_ptr<platform::CredentialStore>> command_credentials(shell::AppHandle& app, std::string_view command)
{
    auto services = app.try_state<PlatformServices>();
    if (!services || !services->credentials)
        return std::unexpected(not_managed(command));
    return services->credentials;
}

Result<std::shared_ptr<platform::Opener>> command_opener(shell::AppHandle& app, std::string_view command)
{
    auto services = app.try_state<PlatformServices>();
    if (!services || !services->opener)
        return std::unexpected(not_managed(command));
    return services->opener;
}

void add_command(CommandTable& table, std::string name, CommandKind kind, CommandBody body)
{
    if (auto added = table.add(std::move(name), kind, std::move(body)); !added) {
        std::fprintf(stderr, "assertion failed: %s\n", added.error().message().c_str());
        std::abort();
    }
}

}
