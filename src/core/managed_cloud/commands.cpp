#include "core/managed_cloud/commands.hpp"

#include "base/log/log.hpp"
#include "base/unicode/unicode_text.hpp"
#include "core/commands/command_args.hpp"
#include "core/commands/command_services.hpp"
#include "core/commands/command_table.hpp"
#include "core/managed_cloud/managed_cloud.hpp"
#include "core/managed_cloud/session_guard.hpp"
#include "core/managed_cloud/session_writes.hpp"
#include "core/services/platform_services.hpp"

namespace tessaryn {

namespace {

    constexpr std::string_view LOG_TARGET = "tessaryn_lib";

    Result<std::shared_ptr<platform::CredentialStore>> credentials(shell::AppHandle& app)
    {
        auto services = app.try_state<PlatformServices>();
        if (!services || !services->credentials)
            return fail("Credential store unavailable");
        return services->credentials;
    }

    // The step's own message, also over a folder that cannot be made; what the keyring did
    // stays in it ("...: the keyring is locked").
    Error step_error(std::string_view message, Error const& error)
    {
        return error.message().starts_with(message) ? error : Error(std::string(message), error);
    }

    Result<CommandValue> sign_in(shell::AppHandle& app, nlohmann::json const& args)
    {
        TRY_ASSIGN(email, string_arg(args, "managed_cloud_sign_in", "email"));
        TRY_ASSIGN(password, string_arg(args, "managed_cloud_sign_in", "password"));
        TRY_ASSIGN(secrets, credentials(app));

        nlohmann::json body = { { "email", unicode::trim(email) }, { "password", password } };
        auto session = request_token("password", body);
        if (!session)
            return std::unexpected(session.error());

        auto held = session_guard::lock();
        session_guard::start_new_generation(held);
        if (auto stored = session_writes::store_session(*secrets, *session); !stored)
            return std::unexpected(step_error("Failed to write Managed Cloud session to config", stored.error()));
        if (auto stored = session_writes::store_use_managed_cloud(*secrets, true); !stored)
            return std::unexpected(step_error("Failed to write use_managed_cloud to config", stored.error()));
        held.unlock();

        log::info(LOG_TARGET, "Managed Cloud signed in as {}", session->email);
        return to_json(read_managed_cloud_status(*secrets));
    }

    Result<CommandValue> sign_out(shell::AppHandle& app, nlohmann::json const&)
    {
        TRY_ASSIGN(secrets, credentials(app));
        auto held = session_guard::lock();
        session_guard::start_new_generation(held);
        auto cleared = session_writes::clear_session(*secrets);
        held.unlock();
        if (!cleared)
            return std::unexpected(cleared.error());
        log::info(LOG_TARGET, "Managed Cloud signed out");
        return to_json(read_managed_cloud_status(*secrets));
    }

    Result<CommandValue> get_status(shell::AppHandle& app, nlohmann::json const&)
    {
        TRY_ASSIGN(secrets, credentials(app));
        return to_json(read_managed_cloud_status(*secrets));
    }

    Result<CommandValue> set_use(shell::AppHandle& app, nlohmann::json const& args)
    {
        TRY_ASSIGN(enabled, bool_arg(args, "set_use_managed_cloud", "enabled"));
        TRY_ASSIGN(secrets, credentials(app));
        auto written = write_use_managed_cloud(*secrets, enabled);
        if (!written)
            return std::unexpected(written.error());
        log::info(LOG_TARGET, "use_managed_cloud set to {}", enabled);
        return nullptr;
    }

}

void register_managed_cloud_commands(CommandTable& table)
{
    // All four ask the keyring or wait on a sign-in that does, so none runs on the main thread.
    add_command(table, "get_managed_cloud_status", CommandKind::Async, get_status);
    add_command(table, "managed_cloud_sign_in", CommandKind::Async, sign_in);
    add_command(table, "managed_cloud_sign_out", CommandKind::Async, sign_out);
    add_command(table, "set_use_managed_cloud", CommandKind::Async, set_use);
}

}
