#include "core/commands/settings_commands.hpp"

// The page commands of the application core: settings, mode, hotkey, recording state,
// onboarding, the local-engine switch, the install location and the three "open" commands.

#include "base/log/log.hpp"
#include "core/commands/api_key_preview.hpp"
#include "core/commands/command_args.hpp"
#include "core/commands/command_services.hpp"
#include "core/commands/command_table.hpp"
#include "core/commands/install_location.hpp"
#include "core/settings/hotkey_json.hpp"
#include "core/settings/settings_store.hpp"
#include "core/state/state.hpp"

namespace tessaryn {

namespace {

    constexpr char const* TARGET = "tessaryn_lib";

    // The AI provider's page where users create API keys.
    constexpr std::string_view ANTHROPIC_KEYS_PAGE = "https://console.anthropic.com/settings/keys";

    // Runs `read` on the loaded settings: the body of every plain settings getter. None
    // of them needs a secret, so none asks the keyring.
    CommandBody settings_getter(std::function<CommandValue(Config const&)> read)
    {
        return [read](shell::AppHandle&, nlohmann::json const&) -> Result<CommandValue> {
            return read(load_settings_without_secrets());
        };
    }

    // What the page says of a key it has no value for: "locked" (an entry in the locked
    // keyring), "no_answer" (the keyring did not answer), "unreadable", or "".
    std::string keyring_note(std::string const& key, SecretReading reading)
    {
        if (!key.empty())
            return "";
        switch (reading) {
        case SecretReading::Locked:
            return "locked";
        case SecretReading::NoAnswer:
            return "no_answer";
        case SecretReading::Failed:
            return "unreadable";
        default:
            return "";
        }
    }

    Result<CommandValue> get_settings(shell::AppHandle& app, nlohmann::json const&)
    {
        TRY_ASSIGN(secrets, command_credentials(app, "get_settings"));
        auto snapshot = load_settings_snapshot(*secrets);
        auto const& config = snapshot.config;
        auto openai_note = keyring_note(config.openai_api_key, snapshot.reading(&Config::openai_api_key));
        auto anthropic_note = keyring_note(config.anthropic_api_key, snapshot.reading(&Config::anthropic_api_key));
        CommandValue view = CommandValue::object();
        // A key in the locked keyring is set: only its preview cannot be shown.
        view["openai_api_key_set"] = !config.openai_api_key.empty() || openai_note == "locked";
        view["openai_api_key_preview"] = api_key_preview(config.openai_api_key);
        view["anthropic_api_key_set"] = !config.anthropic_api_key.empty() || anthropic_note == "locked";
        view["anthropic_api_key_preview"] = api_key_preview(config.anthropic_api_key);
        view["default_mode"] = config.default_mode;
        view["openai_api_key_keyring"] = openai_note;
        view["anthropic_api_key_keyring"] = anthropic_note;
        return view;
    }

    Result<CommandValue> save_settings(shell::AppHandle& app, nlohmann::json const& args)
    {
        constexpr std::string_view command = "save_settings";
        TRY_ASSIGN(openai_key, optional_string_arg(args, command, "openaiApiKey"));
        TRY_ASSIGN(anthropic_key, optional_string_arg(args, command, "anthropicApiKey"));
        TRY_ASSIGN(default_mode, optional_string_arg(args, command, "defaultMode"));
        TRY_ASSIGN(secrets, command_credentials(app, command));

        auto replace = [](std::string& field, std::optional<std::string> const& given) {
            if (given && !given->empty())
                field = *given;
        };
        // The record as the page sees it (a key from the environment included), with the
        // page's values over it; a key the page leaves alone keeps its stored entry.
        auto saved = update_settings(
            *secrets, "Failed to write config",
            [&](Config& config) {
                apply_reader_fallbacks(config);
                replace(config.openai_api_key, openai_key);
                replace(config.anthropic_api_key, anthropic_key);
                replace(config.default_mode, default_mode);
            },
            ChangeSees::SettingsAndSecrets);
        if (!saved)
            return std::unexpected(saved.error());
        log::info(TARGET, "Settings saved");
        return nullptr;
    }

    Result<CommandValue> get_current_mode(shell::AppHandle& app, nlohmann::json const&)
    {
        TRY_ASSIGN(state, extract_app_state(app, "get_current_mode"));
        return read_current_mode(*state->current_mode);
    }

    Result<CommandValue> set_current_mode(shell::AppHandle& app, nlohmann::json const& args)
    {
        constexpr std::string_view command = "set_current_mode";
        TRY_ASSIGN(mode_id, string_arg(args, command, "modeId"));
        TRY_ASSIGN(state, extract_app_state(app, command));
        TRY_ASSIGN(secrets, command_credentials(app, command));

        change_mode(app, *state, mode_id, [&secrets](std::string_view id) { return persist_mode(*secrets, id); },
            { TARGET, "Mode changed to: {}", "Failed to persist mode to config: {}",
                "Failed to broadcast mode-changed event: {}" });
        return nullptr;
    }

    Result<CommandValue> get_recording_state(shell::AppHandle& app, nlohmann::json const&)
    {
        TRY_ASSIGN(state, extract_app_state(app, "get_recording_state"));
        return state->is_recording->load(std::memory_order_seq_cst);
    }

    Result<CommandValue> complete_onboarding_command(shell::AppHandle& app, nlohmann::json const&)
    {
        TRY_ASSIGN(secrets, command_credentials(app, "complete_onboarding"));
        TRY(complete_onboarding(*secrets));
        return nullptr;
    }

    Result<CommandValue> set_use_local_whisper_command(shell::AppHandle& app, nlohmann::json const& args)
    {
        constexpr std::string_view command = "set_use_local_whisper";
        TRY_ASSIGN(enabled, bool_arg(args, command, "enabled"));
        TRY_ASSIGN(secrets, command_credentials(app, command));
        TRY(set_use_local_whisper(*secrets, enabled));
        return nullptr;
    }

    Result<CommandValue> get_install_location_status(shell::AppHandle&, nlohmann::json const&)
    {
        auto executable = current_executable_path();
        auto status = install_location_status(executable ? executable->string() : std::string());
        CommandValue value = CommandValue::object();
        value["properly_installed"] = status.properly_installed;
        value["current_path"] = status.current_path;
        return value;
    }

    Result<CommandValue> reveal_app_in_finder(shell::AppHandle& app, nlohmann::json const&)
    {
        TRY_ASSIGN(opener, command_opener(app, "reveal_app_in_finder"));
        TRY_ASSIGN(executable, current_executable_path());
        TRY(opener->reveal(reveal_target(executable)));
        return nullptr;
    }

    Result<CommandValue> open_accessibility_settings(shell::AppHandle& app, nlohmann::json const&)
    {
        TRY_ASSIGN(opener, command_opener(app, "open_accessibility_settings"));
        TRY(opener->open_accessibility_settings());
        return nullptr;
    }

    Result<CommandValue> open_anthropic_keys_page(shell::AppHandle& app, nlohmann::json const&)
    {
        TRY_ASSIGN(opener, command_opener(app, "open_anthropic_keys_page"));
        TRY(opener->open_url(ANTHROPIC_KEYS_PAGE));
        return nullptr;
    }

}

void register_settings_commands(CommandTable& table)
{
    auto sync = [&](std::string name, CommandBody body) {
        add_command(table, std::move(name), CommandKind::Sync, std::move(body));
    };
    // These two ask the keyring, and a save may wait on its unlock prompt: never on the
    // main thread.
    add_command(table, "get_settings", CommandKind::Async, get_settings);
    add_command(table, "save_settings", CommandKind::Async, save_settings);
    sync("get_current_mode", get_current_mode);
    sync("set_current_mode", set_current_mode);
    sync("get_hotkey", settings_getter([](Config const& config) { return hotkey_to_json(config.hotkey); }));
    sync("get_recording_state", get_recording_state);
    sync("get_has_onboarded",
        settings_getter([](Config const& config) { return CommandValue(config.has_completed_onboarding); }));
    sync("complete_onboarding", complete_onboarding_command);
    sync("get_use_local_whisper",
        settings_getter([](Config const& config) { return CommandValue(config.use_local_whisper); }));
    sync("set_use_local_whisper", set_use_local_whisper_command);
    sync("get_install_location_status", get_install_location_status);
    sync("reveal_app_in_finder", reveal_app_in_finder);
    sync("open_accessibility_settings", open_accessibility_settings);
    sync("open_anthropic_keys_page", open_anthropic_keys_page);
}

}
