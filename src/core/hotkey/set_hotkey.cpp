#include "core/hotkey/set_hotkey.hpp"

#include "base/log/log.hpp"
#include "core/bare_modifier/bare_modifier.hpp"
#include "core/events/failure_kind.hpp"
#include "core/hotkey/combo_hotkey.hpp"
#include "core/hotkey/hotkey_install.hpp"
#include "core/state/state.hpp"

#include <fmt/format.h>

#include <string_view>

namespace tessaryn {

namespace {

    constexpr char const* TARGET = "tessaryn_lib";

    void tear_down(shell::AppHandle& app, HotkeyConfig const& old_hotkey)
    {
        if (std::holds_alternative<HotkeyConfig::BareModifier>(old_hotkey.value)) {
            remove_bare_modifier_monitor(*require_app_state(app));
            return;
        }
        auto const& combo = std::get<HotkeyConfig::Combo>(old_hotkey.value);
        if (auto unregistered = unregister_combo_hotkey(app, combo.modifiers, combo.key); !unregistered)
            log::warn(TARGET, "set_hotkey: failed to unregister old combo: {}", unregistered.error().message());
    }

    Result<void> install(shell::AppHandle& app, HotkeyConfig const& hotkey, HotkeyChangeServices const& services)
    {
        auto installed = install_hotkey(app, hotkey, services.install_bare_modifier);
        if (auto const* bare = std::get_if<HotkeyConfig::BareModifier>(&hotkey.value)) {
            if (!installed)
                return std::unexpected(with_failure_kind(
                    Error(
                        "Could not install bare modifier monitor. Check Accessibility permission in System Settings."),
                    FailureKind::KeyMonitorUnavailable));
            log::info(TARGET, "🎹 Switched to bare modifier hotkey: {}", bare_modifier_log_text(bare->key));
            return {};
        }
        auto const& combo = std::get<HotkeyConfig::Combo>(hotkey.value);
        if (!installed)
            return std::unexpected(with_failure_kind(
                Error(fmt::format("Failed to register combo hotkey: {}. Another app may already own this combination.",
                          installed.error().message()),
                    installed.error()),
                FailureKind::ShortcutTaken));
        log::info(TARGET, "🎹 Switched to combo hotkey: {} + {}", modifier_list_text(combo.modifiers), combo.key);
        return {};
    }

    Result<void> change(shell::AppHandle& app, HotkeyConfig const& new_hotkey, HotkeyChangeServices const& services)
    {
        // The old trigger is the one the saved settings name, not what is installed.
        tear_down(app, services.load_saved_hotkey());
        if (auto saved = services.save_hotkey(new_hotkey); !saved)
            return fail(fmt::format("Failed to persist hotkey: {}", saved.error().message()), saved.error());
        return install(app, new_hotkey, services);
    }

}

Result<void> set_hotkey(shell::AppHandle& app, HotkeyConfig const& new_hotkey, HotkeyChangeServices const& services)
{
    auto changed = change(app, new_hotkey, services);
    // A failure leaves no hotkey heard: the tooltip must not name one.
    if (services.publish_status)
        services.publish_status();
    return changed;
}

}
