#pragma once

// One dictation, from the first hotkey press to the paste: the recording toggle, the
// HUD's show and hide, the front application's capture and the pipeline task. These
// came out of the hotkey module and still log as "tessaryn_lib::hotkey".

#include "base/error/error.hpp"
#include "core/dictation/pipeline.hpp"
#include "shell/app_handle.hpp"

#include <functional>
#include <optional>
#include <string>

namespace tessaryn {

// Starts or stops a recording; runs on the main thread (both hotkey handlers call it). It
// reads the registered services once and hands them to the recording and its pipeline.
void toggle_recording(shell::AppHandle& app);

// What a start and a stop hand over to the HUD and the pipeline. The program uses
// show_hud and spawn_pipeline; tests watch the hand-over instead.
struct RecordingHandoff {
    std::function<void(shell::AppHandle&)> show_hud;
    std::function<void(shell::AppHandle&, std::optional<CapturedAudio>, std::string mode_id,
        std::optional<platform::DesktopWindow> target_app)>
        spawn_pipeline;
};

// The microphone and the front window come from the services.
void toggle_recording(shell::AppHandle& app, PlatformServices const& services, RecordingHandoff const& handoff);

// Broadcasts "recording-state-changed" through "main" and then "hud"; failures are ignored.
void set_recording_state(shell::AppHandle& app, bool recording);
[[nodiscard]] Result<void> emit_recording_state_changed(shell::Window& window, bool recording);

}
