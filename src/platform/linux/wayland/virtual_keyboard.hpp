#pragma once

#include "platform/linux/desktop_automation.hpp"

#include <chrono>
#include <cstdint>
#include <string>

namespace tessaryn::platform::wayland {

// Keys through the compositor's virtual keyboard (zwp_virtual_keyboard_manager_v1), one
// keyboard for each run of keys. The keys are looked up in the keymap of the seat's own
// keyboard, and the virtual keyboard gets that same keymap, so applications that cache
// key codes (GTK 3's key bindings) see the very codes a physical press gives; a seat
// without a keyboard gets the default keymap of the system's XKB settings. The virtual
// keyboard sends its own modifier state with every key, so a modifier the user holds on
// another keyboard does not count meanwhile.
class VirtualKeyboardKeys final : public DesktopKeys {
public:
    [[nodiscard]] Result<void> press_chord(KeyChord const& chord) override;
    [[nodiscard]] Result<void> type(std::vector<uint32_t> const& keysyms) override;
};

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
    // Presses or releases the key of the key symbol (a name such as "Shift_L").
    [[nodiscard]] Result<void> set_key(std::string const& keysym_name, bool pressed);
    // Dispatches the connection until it fails.
    void run();

private:
    struct State;
    State* m_state { nullptr };
    std::string m_error;
};

}
