#pragma once

#include "shell/app_handle.hpp"

namespace tessaryn {

// The HUD's gap above the bottom edge of the monitor, in logical pixels; a layer-shell
// overlay is anchored with the same gap.
inline constexpr int HUD_BOTTOM_GAP = 100;

// Start-up styling of the "hud" window; each failing step is logged and skipped.
void style_hud_window(shell::AppHandle& app);
// Closures for the main thread: place the HUD at the bottom centre of the monitor that
// holds the pointer and show it; hide it.
void show_hud(shell::AppHandle& app);
void hide_hud(shell::AppHandle& app);
[[nodiscard]] Result<void> position_hud(shell::Window& hud, shell::AppHandle& app);

}
