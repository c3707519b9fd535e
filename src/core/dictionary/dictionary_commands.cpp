#include "core/dictionary/dictionary_commands.hpp"

#include "base/log/log.hpp"
#include "base/unicode/unicode_text.hpp"
#include "core/commands/command_args.hpp"
#include "core/commands/command_services.hpp"
#include "core/commands/command_table.hpp"
#include "core/dictionary/dictionary.hpp"
#include "core/services/platform_services.hpp"
#include "core/settings/settings_store.hpp"

namespace tessaryn {

namespace {

    Result<platform::CredentialStore*> credentials_of(shell::AppHandle& app)
    {
        auto services = app.try_state<PlatformServices>();
        if (!services || !services->credentials)
            return fail("The credential store is not available");
        return services->credentials.get();
    }

    Result<CommandValue> get_custom_dictionary(shell::AppHandle&, nlohmann::json const&)
    {
        return dictionary_view().to_json();
    }

    Result<CommandValue> add_dictionary_term(shell::AppHandle& app, nlohmann::json const& args)
    {
        TRY_ASSIGN(term, string_arg(args, "add_dictionary_term", "term"));
        auto trimmed = unicode::trim(term);
        if (trimmed.empty())
            return fail("Term is empty");
        TRY_ASSIGN(secrets, credentials_of(app));
        auto added = with_term_added(load_settings_without_secrets().custom_dictionary, trimmed);
        if (added) {
            TRY(write_custom_dictionary(*secrets, std::move(*added)));
        }
        return dictionary_view().to_json();
    }

    Result<CommandValue> remove_dictionary_term(shell::AppHandle& app, nlohmann::json const& args)
    {
        TRY_ASSIGN(term, string_arg(args, "remove_dictionary_term", "term"));
        TRY_ASSIGN(secrets, credentials_of(app));
        // Written even when nothing matched, so the stored record is always rewritten.
        TRY(write_custom_dictionary(*secrets, without_term(load_settings_without_secrets().custom_dictionary, term)));
        return dictionary_view().to_json();
    }

    Result<CommandValue> set_dictionary_fuzzy(shell::AppHandle& app, nlohmann::json const& args)
    {
        TRY_ASSIGN(enabled, bool_arg(args, "set_dictionary_fuzzy", "enabled"));
        TRY_ASSIGN(secrets, credentials_of(app));
        TRY(update_settings(*secrets, "Failed to write dictionary_fuzzy_disabled to config",
            [&](Config& config) { config.dictionary_fuzzy_disabled = !enabled; }));
        log::info("tessaryn_lib", "dictionary fuzzy auto-correct set to {}", enabled);
        return nullptr;
    }

}

void register_dictionary_commands(CommandTable& table)
{
    add_command(table, "get_custom_dictionary", CommandKind::Sync, get_custom_dictionary);
    add_command(table, "add_dictionary_term", CommandKind::Sync, add_dictionary_term);
    add_command(table, "remove_dictionary_term", CommandKind::Sync, remove_dictionary_term);
    add_command(table, "set_dictionary_fuzzy", CommandKind::Sync, set_dictionary_fuzzy);
}

}
