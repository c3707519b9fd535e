#pragma once

// The session bus going away (its daemon ended, the session logged out under the
// program): the single-instance application, the tray, the portals and the keyring all
// live on it, so the program says so in one error line and quits, instead of the
// default end by a signal that leaves nothing in the log.

#include "shell/app_handle.hpp"

namespace tessaryn::app {

inline constexpr int SESSION_BUS_GONE_EXIT_CODE = 1;

// Watches the application's connection to the session bus; nothing without one.
void watch_session_bus(shell::AppHandle& app);

}
