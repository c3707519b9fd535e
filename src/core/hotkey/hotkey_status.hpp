#pragma once

// Whether the running layers hear the saved hotkey, and what to do when they do not. What
// a person reads about the hotkey (the home page, the tray tooltip, the readiness row)
// follows it: the key is shown only when it is heard. The stored hotkey and the log lines
// are not touched by it.

#include "core/settings/config.hpp"
#include "platform/key_reach.hpp"
#include "platform/readiness.hpp"
#include "shell/app_handle.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tessaryn {

enum class HotkeyHearing {
    Heard,
    // The desktop has not answered yet.
    Asking,
    NotHeard,
};

struct HotkeyStatus {
    HotkeyHearing hearing { HotkeyHearing::NotHeard };
    // The hotkey as a person reads it: "Right Alt", "Ctrl+Shift+R".
    std::string label;
    // Not heard: what to do instead; asking: what is going on; heard: nothing.
    std::string advice;

    bool operator==(HotkeyStatus const&) const = default;
};

// The status of a hotkey whose installed trigger the desktop lets be heard so.
//
//     hotkey_status_for(combo, KeyReach::NoKeyAssigned).advice
//         // "Assign the key in System Settings → Shortcuts → Tessaryn, or bind …"
[[nodiscard]] HotkeyStatus hotkey_status_for(HotkeyConfig const& hotkey, platform::KeyReach reach);
// Where the installed trigger of the hotkey is heard: the key monitor's reach while a
// monitor is installed, the shortcut registry's for a combination.
[[nodiscard]] platform::KeyReach installed_hotkey_reach(shell::AppHandle& app, HotkeyConfig const& hotkey);

// {"state": "heard" | "asking" | "not_heard", "label": …, "advice": …}
[[nodiscard]] nlohmann::ordered_json hotkey_status_json(HotkeyStatus const& status);
// "Tessaryn · Right Alt to dictate" while heard; else what to do.
[[nodiscard]] std::string hotkey_tooltip(HotkeyStatus const& status);
// The readiness check's row.
[[nodiscard]] platform::FacilityReport hotkey_readiness(HotkeyStatus const& status);

// The status last published, registered as managed state.
class HotkeyStatusBoard {
public:
    [[nodiscard]] std::optional<HotkeyStatus> current() const;
    // False when it was the status already.
    bool set(HotkeyStatus status);

private:
    mutable std::mutex m_mutex;
    std::optional<HotkeyStatus> m_status;
};

// The readiness check's hotkey row from the board: what was last published.
[[nodiscard]] platform::FacilityProbe hotkey_readiness_probe(std::shared_ptr<HotkeyStatusBoard> board);

// The saved hotkey's status as the running layers hear it now.
[[nodiscard]] HotkeyStatus read_hotkey_status(shell::AppHandle& app);
// Reads the status anew; when it changed, puts it on the board, refreshes the tray
// tooltip and tells the pages ("hotkey-status-changed" with hotkey_status_json).
void publish_hotkey_status(shell::AppHandle& app);
// Publishes now and after every change the desktop reports later (setup, once the saved
// hotkey is installed).
void watch_hotkey_status(shell::AppHandle& app);

// register_hotkey_commands (hotkey_commands.hpp) adds
//   "get_hotkey_status" → hotkey_status_json

}
