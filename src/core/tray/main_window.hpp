#pragma once

#include "shell/app_handle.hpp"

namespace tessaryn {

// Brings the main window up and gives it the focus (start-up, the tray's open and settings
// items, a click on the icon). Without a main window nothing happens; the shell's own
// failures are not the caller's to handle.
void show_and_focus_main(shell::AppHandle& app);

}
