#pragma once

#include "shell/app_handle.hpp"

namespace tessaryn {

// Starts or stops a recording; runs on the main thread (both hotkey handlers call it).
void toggle_recording(shell::AppHandle& app);

// Broadcasts "recording-state-changed" through "main" and then "hud".
void set_recording_state(shell::AppHandle& app, bool recording);

}
