#pragma once

#include "base/error/error.hpp"

#include <chrono>
#include <cstdint>
#include <string>

namespace tessaryn::platform::wayland {

// One chord through the compositor's virtual keyboard (zwp_virtual_keyboard_manager_v1):
// the keys are looked up in the keymap of the seat's own keyboard, and the virtual
// keyboard gets that same keymap, so applications that cache key codes (GTK 3's key
// bindings) see the very codes a physical press gives. A seat without a keyboard gets
// the default keymap of the system's XKB settings.
//
//     auto sent = press_chord("Control_L", "v"); // Ctrl+V to the focused window
[[nodiscard]] Result<void> press_chord(std::string const& modifier_key, std::string const& key);

// A virtual keyboard that stays while the object lives, with the default keymap: what a
// physical keyboard is to the seat (test desktops have none).
class HeldKeyboard {
public:
    HeldKeyboard();
    ~HeldKeyboard();
    HeldKeyboard(HeldKeyboard const&) = delete;
    HeldKeyboard& operator=(HeldKeyboard const&) = delete;

    [[nodiscard]] bool ok() const { return m_state != nullptr; }
    [[nodiscard]] std::string const& error() const { return m_error; }
    // Dispatches the connection until it fails.
    void run();

private:
    struct State;
    State* m_state { nullptr };
    std::string m_error;
};

}
