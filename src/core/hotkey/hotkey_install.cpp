#include "core/hotkey/hotkey_install.hpp"

#include "base/log/log.hpp"
#include "core/bare_modifier/bare_modifier_handler.hpp"
#include "core/hotkey/bare_modifier_install.hpp"
#include "core/hotkey/combo_hotkey.hpp"
#include "core/state/state.hpp"

namespace tessaryn {

namespace {

    constexpr char const* TARGET = "tessaryn_lib";

}

Result<void> install_hotkey(
    shell::AppHandle& app, HotkeyConfig const& hotkey, BareModifierInstaller const& install_bare_modifier)
{
    if (auto const* bare = std::get_if<HotkeyConfig::BareModifier>(&hotkey.value)) {
        if (!install_bare_modifier)
            return fail("No bare modifier monitor");
        auto monitor = install_bare_modifier(bare->key);
        if (!monitor)
            return fail("No bare modifier monitor", monitor.error());
        store_bare_modifier_monitor(*require_app_state(app), std::move(*monitor));
        return {};
    }
    auto const& combo = std::get<HotkeyConfig::Combo>(hotkey.value);
    return register_combo_hotkey(app, combo.modifiers, combo.key);
}

void install_saved_hotkey(shell::AppHandle& app, HotkeyConfig const& hotkey)
{
    auto installed
        = install_hotkey(app, hotkey, [&app](BareModifierKey key) { return install_toggle_bare_modifier(app, key); });
    if (auto const* bare = std::get_if<HotkeyConfig::BareModifier>(&hotkey.value)) {
        if (installed)
            log::info(TARGET, "🎹 Bare modifier hotkey active: {}", bare_modifier_log_text(bare->key));
        else
            log::warn(TARGET, "🎹 Bare modifier install returned None; check Accessibility permission");
        return;
    }
    auto const& combo = std::get<HotkeyConfig::Combo>(hotkey.value);
    if (!installed)
        log::error(TARGET, "🎹 Failed to register combo hotkey ({} + {}): {}", modifier_list_text(combo.modifiers),
            combo.key, installed.error().message());
}

}
