#pragma once

// The pipeline task of one stopped recording (logs as "tessaryn_lib::hotkey", as the
// rest of the dictation run does).

#include "core/services/platform_services.hpp"
#include "platform/automation.hpp"
#include "shell/app_handle.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn {

// What a stop hands to the pipeline.
struct CapturedAudio {
    std::vector<float> samples;
    uint32_t sample_rate { 0 };
    uint16_t channels { 0 };
};

// Starts process_recording as a task and returns at once.
void spawn_pipeline(shell::AppHandle& app, PlatformServices services, std::optional<CapturedAudio> audio,
    std::string mode_id, std::optional<platform::DesktopWindow> target_app);

// The settings and secrets come from the services' credential store, the paste goes
// through their pasteboard and automation.
void process_recording(shell::AppHandle& app, PlatformServices const& services, std::optional<CapturedAudio> audio,
    std::string mode_id, std::optional<platform::DesktopWindow> target_app);

}
