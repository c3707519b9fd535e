#include "core/hotkey/hotkey_install.hpp"
#include "core/state/state.hpp"

#include "base/log/log.hpp"
#include "core/bare_modifier/bare_modifier.hpp"
#include "core/hotkey/combo_hotkey.hpp"
#include "core/state/app_state.hpp"

namespace tessaryn {

namespace {

    constexpr char const* TARGET = "tessaryn_lib";

    void install_bare_modifier(shell::AppHandle& app, BareModifierKey key)
    {
        auto monitor = install_bare_modifier_monitor(app, key);
        auto state = app.try_state<AppState>();
        if (!monitor || !state) {
            log::warn(TARGET, "🎹 Bare modifier install returned None; check Accessibility permission");
            return;
        }
        store_bare_modifier_monitor(*state, std::move(monitor));
        log::info(TARGET, "🎹 Bare modifier hotkey active: {}", bare_modifier_log_text(key));
    }

    void install_combo(shell::AppHandle& app, HotkeyConfig::Combo const& combo)
    {
        auto registered = register_combo_hotkey(app, combo.modifiers, combo.key);
        if (!registered)
            log::error(TARGET, "🎹 Failed to register combo hotkey ({} + {}): {}", modifier_list_text(combo.modifiers),
                combo.key, registered.error().message());
    }

}

void install_saved_hotkey(shell::AppHandle& app, HotkeyConfig const& hotkey)
{
    if (auto const* bare = std::get_if<HotkeyConfig::BareModifier>(&hotkey.value))
        install_bare_modifier(app, bare->key);
    else
        install_combo(app, std::get<HotkeyConfig::Combo>(hotkey.value));
}

}
