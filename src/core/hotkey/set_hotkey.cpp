#include "core/hotkey/set_hotkey.hpp"

#include "core/bare_modifier/bare_modifier.hpp"
#include "core/hotkey/combo_hotkey.hpp"
#include "core/log/log.hpp"
#include "core/state/app_state.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>
#include <string_view>

namespace tessaryn {

namespace {

constexpr char const* TARGET = "tessaryn_lib";

void tear_down(shell::AppHandle& app, HotkeyConfig const& old_hotkey)
{
    if (std::holds_alternative<HotkeyConfig::BareModifier>(old_hotkey.value)) {
        if (auto state = app.try_state<AppState>())
            remove_bare_modifier_monitor(*state);
        return;
    }
    auto const& combo = std::get<HotkeyConfig::Combo>(old_hotkey.value);
    if (auto unregistered = unregister_combo_hotkey(app, combo.modifiers, combo.key); !unregistered)
        log::warn(TARGET, "set_hotkey: failed to unregister old combo: {}", unregistered.error().message());
}

Result<void> install(shell::AppHandle& app, HotkeyConfig const& hotkey, HotkeyChangeServices const& services)
{
    if (auto const* bare = std::get_if<HotkeyConfig::BareModifier>(&hotkey.value)) {
        auto monitor = services.install_bare_modifier ? services.install_bare_modifier(bare->key) : nullptr;
        auto state = app.try_state<AppState>();
        if (!monitor || !state)
            return fail("Could not install bare modifier monitor. Check Accessibility permission in System Settings.");
        store_bare_modifier_monitor(*state, std::move(monitor));
        log::info(TARGET, "🎹 Switched to bare modifier hotkey: {}", bare_modifier_log_text(bare->key));
        return {};
    }
    auto const& combo = std::get<HotkeyConfig::Combo>(hotkey.value);
    if (auto registered = register_combo_hotkey(app, combo.modifiers, combo.key); !registered)
        return fail(fmt::format("Failed to register combo hotkey: {}. Another app may already own this combination.",
            registered.error().message()));
    log::info(TARGET, "🎹 Switched to combo hotkey: {} + {}", modifier_list_text(combo.modifiers), combo.key);
    return {};
}

void refresh_tray_tooltip(shell::AppHandle& app, HotkeyChangeServices const& services)
{
    auto tray = app.tray_by_id("main");
    if (tray && services.tray_tooltip)
        (void)tray->set_tooltip(services.tray_tooltip());
}

template<typename Enum, size_t N>
Result<Enum> enum_from_json(nlohmann::json const& value, std::array<std::string_view, N> const& names)
{
    if (!value.is_string())
        return fail(fmt::format("invalid type: {}, expected a string", value.type_name()));
    auto text = value.get<std::string>();
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == text)
            return static_cast<Enum>(i);
    }
    return fail(fmt::format("unknown variant `{}`, expected one of {}", text, fmt::join(names, ", ")));
}

constexpr std::array<std::string_view, 4> BARE_KEY_NAMES { "right_option", "left_option", "fn", "caps_lock" };
constexpr std::array<std::string_view, 4> COMBO_MODIFIER_NAMES { "cmd", "option", "ctrl", "shift" };

Result<HotkeyConfig> combo_from_json(nlohmann::json const& value)
{
    if (!value.contains("modifiers"))
        return fail("missing field `modifiers`");
    if (!value.contains("key"))
        return fail("missing field `key`");
    auto const& modifiers = value["modifiers"];
    if (!modifiers.is_array())
        return fail(fmt::format("invalid type: {}, expected a sequence", modifiers.type_name()));
    HotkeyConfig::Combo combo;
    for (auto const& modifier : modifiers) {
        auto parsed = enum_from_json<ComboModifier>(modifier, COMBO_MODIFIER_NAMES);
        if (!parsed)
            return std::unexpected(parsed.error());
        combo.modifiers.push_back(*parsed);
    }
    if (!value["key"].is_string())
        return fail(fmt::format("invalid type: {}, expected a string", value["key"].type_name()));
    combo.key = value["key"].get<std::string>();
    return HotkeyConfig { combo };
}

}

Result<HotkeyConfig> hotkey_config_from_json(nlohmann::json const& value)
{
    if (!value.is_object())
        return fail(fmt::format("invalid type: {}, expected internally tagged enum HotkeyConfig", value.type_name()));
    if (!value.contains("kind"))
        return fail("missing field `kind`");
    auto const& kind = value["kind"];
    if (kind == "combo")
        return combo_from_json(value);
    if (kind != "bare_modifier")
        return fail(fmt::format("unknown variant `{}`, expected `bare_modifier` or `combo`", kind.is_string() ? kind.get<std::string>() : kind.dump()));
    if (!value.contains("key"))
        return fail("missing field `key`");
    auto key = enum_from_json<BareModifierKey>(value["key"], BARE_KEY_NAMES);
    if (!key)
        return std::unexpected(key.error());
    return HotkeyConfig { HotkeyConfig::BareModifier { *key } };
}

Result<void> set_hotkey(shell::AppHandle& app, HotkeyConfig const& new_hotkey, HotkeyChangeServices const& services)
{
    // The old trigger is the one the saved settings name, not what is installed.
    tear_down(app, services.load_saved_hotkey());
    if (auto saved = services.save_hotkey(new_hotkey); !saved)
        return fail(fmt::format("Failed to persist hotkey: {}", saved.error().message()));
    if (auto installed = install(app, new_hotkey, services); !installed)
        return installed;
    refresh_tray_tooltip(app, services);
    return {};
}

}
