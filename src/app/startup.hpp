#pragma once

// The program's start-up, setup hook, window and run-event callbacks, and exit.

#include "core/settings/config.hpp"
#include "shell/builder.hpp"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tessaryn::app {

struct RunOptions {
    // The page files and script hashes the asset table is made of.
    std::span<shell::EmbeddedFile const> asset_files;
    std::vector<std::string> script_hashes;
    // Extra registrations, run after the program's own (test hosts use it).
    std::function<void(shell::Builder&)> extend;
};

// Builds and runs the application; the process ends inside the event loop.
[[noreturn]] void run(RunOptions options);

[[nodiscard]] Result<void> setup(shell::AppHandle& app);
void handle_window_event(shell::AppHandle& app, shell::Window& window, shell::WindowEvent& event);
void handle_run_event(shell::AppHandle& app, shell::RunEvent const& event);
void exit_app(shell::AppHandle& app, int code);

// Setup's second step: the saved hotkey as a key monitor or a combination.

// The settings as every reader sees them, through the registered credential store.
[[nodiscard]] Config load_saved_settings(shell::AppHandle& app);

// The program's page commands.
[[nodiscard]] shell::CommandDispatcher program_command_dispatcher();

// Detects the desktop session, picks its platform layers (logged once) and GTK's backend;
// before the shell is built.
void prepare_desktop_session();
// The session's additions to the windows and the single-instance application (the
// toggle service, the watch of the session bus, the HUD as an overlay surface); in the
// setup hook, before the HUD shows.
void prepare_session_windows(shell::AppHandle& app);

// The plugins of the first four registrations (notifications, updater, process, global shortcuts).
void register_platform_plugins(shell::Builder& builder);
// The Linux platform services the core finds as managed state.
void register_platform_services(shell::Builder& builder);

}
