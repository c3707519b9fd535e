#pragma once

#include "base/error/error.hpp"
#include "platform/key_reach.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaryn::shell {

// Modifier bits of a global shortcut (Command maps to Super on Linux, Option to Alt).
enum ShortcutModifier : uint32_t {
    SHORTCUT_SHIFT = 1u << 0,
    SHORTCUT_CONTROL = 1u << 1,
    SHORTCUT_ALT = 1u << 2,
    SHORTCUT_SUPER = 1u << 3,
};

// A shortcut: modifier bits and a W3C key code such as "Space", "KeyK", "Digit1", "F5".
struct Shortcut {
    uint32_t modifiers { 0 };
    std::string code;

    bool operator==(Shortcut const&) const = default;
};

enum class ShortcutState {
    Pressed,
    Released,
};

using ShortcutHandler = std::function<void(Shortcut const&, ShortcutState)>;

// The global-shortcut plugin: one handler for every registered shortcut, set when the
// plugin is built. Registration runs on the main thread.
class GlobalShortcuts {
public:
    virtual ~GlobalShortcuts() = default;
    [[nodiscard]] virtual Result<void> register_shortcut(Shortcut const& shortcut) = 0;
    [[nodiscard]] virtual Result<void> unregister(Shortcut const& shortcut) = 0;
    [[nodiscard]] virtual Result<void> unregister_all() = 0;
    [[nodiscard]] virtual bool is_registered(Shortcut const& shortcut) const = 0;
    [[nodiscard]] virtual std::vector<Shortcut> registered() const = 0;

    // Where the desktop lets a shortcut be heard. A backend that cannot tell says every
    // window for what it registered. Any thread.
    [[nodiscard]] virtual platform::KeyReach reach(Shortcut const& shortcut) const
    {
        return is_registered(shortcut) ? platform::KeyReach::AllWindows : platform::KeyReach::Nowhere;
    }
    // Called on the main thread when the reach of a registered shortcut changed after its
    // registration returned (a desktop that answers later, a key assigned in its settings).
    // One listener; a new one replaces it.
    virtual void on_reach_changed(std::function<void()> listener) { (void)listener; }
};

}
