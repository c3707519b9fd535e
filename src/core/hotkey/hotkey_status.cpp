#include "core/hotkey/hotkey_status.hpp"

#include "core/hotkey/combo_hotkey.hpp"
#include "core/services/platform_services.hpp"
#include "core/settings/hotkey_names.hpp"
#include "core/settings/settings_store.hpp"
#include "core/state/state.hpp"

#include <fmt/format.h>

#include <tuple>

namespace tessaryn {

namespace {

    using platform::KeyReach;
    using platform::Readiness;

    constexpr char const* BIND_TOGGLE = "bind tessaryn --toggle to a key in the desktop's keyboard settings";

    std::string advice_for(HotkeyConfig const& hotkey, KeyReach reach, std::string const& label)
    {
        switch (reach) {
        case KeyReach::AllWindows:
            return {};
        case KeyReach::Asking:
            return fmt::format("Asking the desktop for {}…", label);
        case KeyReach::NoKeyAssigned:
            return fmt::format("Assign the key in System Settings → Shortcuts → Tessaryn, or {}.", BIND_TOGGLE);
        case KeyReach::X11WindowsOnly:
            return fmt::format("{} is heard only while an X11 window is in front: {}.", label, BIND_TOGGLE);
        case KeyReach::Nowhere:
            break;
        }
        if (std::holds_alternative<HotkeyConfig::BareModifier>(hotkey.value))
            return fmt::format("{} is not heard here: {}, or pick a key combination in Settings.", label, BIND_TOGGLE);
        return fmt::format("{} is not heard here: pick another combination in Settings, or {}.", label, BIND_TOGGLE);
    }

    char const* state_name(HotkeyHearing hearing)
    {
        switch (hearing) {
        case HotkeyHearing::Heard:
            return "heard";
        case HotkeyHearing::Asking:
            return "asking";
        case HotkeyHearing::NotHeard:
            return "not_heard";
        }
        return "not_heard";
    }

}

HotkeyStatus hotkey_status_for(HotkeyConfig const& hotkey, KeyReach reach)
{
    HotkeyStatus status;
    status.label = hotkey_label(hotkey);
    status.hearing = reach == KeyReach::AllWindows ? HotkeyHearing::Heard
        : reach == KeyReach::Asking                ? HotkeyHearing::Asking
                                                   : HotkeyHearing::NotHeard;
    status.advice = advice_for(hotkey, reach, status.label);
    return status;
}

KeyReach installed_hotkey_reach(shell::AppHandle& app, HotkeyConfig const& hotkey)
{
    if (auto const* combo = std::get_if<HotkeyConfig::Combo>(&hotkey.value)) {
        auto shortcut = parse_hotkey(combo->modifiers, combo->key);
        return shortcut ? app.global_shortcuts().reach(*shortcut) : KeyReach::Nowhere;
    }
    auto state = app.try_state<AppState>();
    if (!state)
        return KeyReach::Nowhere;
    {
        std::lock_guard lock(state->bare_modifier_monitor->mutex);
        if (!state->bare_modifier_monitor->value)
            return KeyReach::Nowhere;
    }
    auto services = app.try_state<PlatformServices>();
    return services && services->key_monitor ? services->key_monitor->reach() : KeyReach::Nowhere;
}

nlohmann::ordered_json hotkey_status_json(HotkeyStatus const& status)
{
    nlohmann::ordered_json json;
    json["state"] = state_name(status.hearing);
    json["label"] = status.label;
    json["advice"] = status.advice;
    return json;
}

std::string hotkey_tooltip(HotkeyStatus const& status)
{
    if (status.hearing == HotkeyHearing::Heard)
        return "Tessaryn \u00B7 " + status.label + " to dictate";
    return "Tessaryn \u00B7 " + status.advice;
}

platform::FacilityReport hotkey_readiness(HotkeyStatus const& status)
{
    switch (status.hearing) {
    case HotkeyHearing::Heard:
        return { Readiness::Ready, fmt::format("{} is heard whichever window is in front.", status.label), "" };
    case HotkeyHearing::Asking:
        return { Readiness::Limited, fmt::format("The desktop has not answered yet about {}.", status.label),
            "Check again in a moment." };
    case HotkeyHearing::NotHeard:
        break;
    }
    return { Readiness::Missing, fmt::format("{} is not heard on this desktop.", status.label), status.advice };
}

std::optional<HotkeyStatus> HotkeyStatusBoard::current() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

bool HotkeyStatusBoard::set(HotkeyStatus status)
{
    std::lock_guard lock(m_mutex);
    if (m_status == status)
        return false;
    m_status = std::move(status);
    return true;
}

platform::FacilityProbe hotkey_readiness_probe(std::shared_ptr<HotkeyStatusBoard> board)
{
    return [board = std::move(board)] {
        auto status = board->current();
        if (!status)
            return platform::FacilityReport { Readiness::Limited, "Tessaryn is still installing its hotkey.",
                "Check again in a moment." };
        return hotkey_readiness(*status);
    };
}

HotkeyStatus read_hotkey_status(shell::AppHandle& app)
{
    // It runs on the main thread (the desktop's answers): no secret is needed, none is asked for.
    auto hotkey = load_settings_without_secrets().hotkey;
    return hotkey_status_for(hotkey, installed_hotkey_reach(app, hotkey));
}

void publish_hotkey_status(shell::AppHandle& app)
{
    auto status = read_hotkey_status(app);
    auto board = app.try_state<HotkeyStatusBoard>();
    if (board && !board->set(status))
        return;
    // A stale tooltip or a page that did not hear it is no reason to fail what changed.
    if (auto tray = app.tray_by_id("main"))
        std::ignore = tray->set_tooltip(hotkey_tooltip(status));
    std::ignore = app.emit("hotkey-status-changed", hotkey_status_json(status));
}

void watch_hotkey_status(shell::AppHandle& app)
{
    app.global_shortcuts().on_reach_changed([&app] { publish_hotkey_status(app); });
    publish_hotkey_status(app);
}

}
