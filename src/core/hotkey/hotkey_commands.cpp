#include "core/hotkey/hotkey_commands.hpp"

#include "core/commands/command_services.hpp"
#include "core/commands/command_table.hpp"
#include "core/hotkey/bare_modifier_install.hpp"
#include "core/hotkey/hotkey_status.hpp"
#include "core/hotkey/set_hotkey.hpp"
#include "core/services/credentials_or_none.hpp"
#include "core/settings/hotkey_json.hpp"
#include "core/settings/settings_store.hpp"

#include <fmt/format.h>

namespace tessaryn {

namespace {

    Result<nlohmann::json> set_hotkey_command(shell::AppHandle& app, nlohmann::json const& args)
    {
        auto refuse = [](std::string const& reason) {
            return fail(fmt::format("invalid args `newHotkey` for command `set_hotkey`: {}", reason));
        };
        if (!args.is_object() || !args.contains("newHotkey"))
            return refuse("command set_hotkey missing required key newHotkey");
        auto new_hotkey = hotkey_from_json(args["newHotkey"]);
        if (!new_hotkey)
            return refuse(new_hotkey.error().message());
        TRY(set_hotkey(app, *new_hotkey, default_hotkey_change_services(app)));
        return nlohmann::json(nullptr);
    }

}

HotkeyChangeServices default_hotkey_change_services(shell::AppHandle& app)
{
    return HotkeyChangeServices {
        [] { return load_settings_without_secrets().hotkey; },
        [&app](HotkeyConfig const& hotkey) {
            return update_settings(*credentials_or_none(app), "Failed to write hotkey to config",
                [&](Config& config) { config.hotkey = hotkey; });
        },
        [&app] { publish_hotkey_status(app); },
        [&app](BareModifierKey key) { return install_toggle_bare_modifier(app, key); },
    };
}

void register_hotkey_commands(CommandTable& table)
{
    add_command(table, "set_hotkey", CommandKind::Sync, set_hotkey_command);
    add_command(table, "get_hotkey_status", CommandKind::Sync,
        [](shell::AppHandle& app, nlohmann::json const&) -> Result<CommandValue> {
            return hotkey_status_json(read_hotkey_status(app));
        });
}

}
