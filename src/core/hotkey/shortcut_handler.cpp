// Apart from combo_hotkey.cpp so that tests of the registration do not link the toggle.
#include "core/dictation/recording.hpp"
#include "core/hotkey/combo_hotkey.hpp"

namespace tessaryn {

void handle_shortcut(shell::AppHandle& app, shell::Shortcut const&, shell::ShortcutState state)
{
    // Every registered combination toggles; a keystroke's release adds nothing.
    if (state == shell::ShortcutState::Pressed)
        toggle_recording(app);
}

}
