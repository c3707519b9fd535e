// The program's own hand-over, apart from recording.cpp so that tests of the toggle do
// not link the HUD and the pipeline.
#include "core/dictation/hud.hpp"
#include "core/dictation/pipeline.hpp"
#include "core/dictation/recording.hpp"

namespace tessaryn {

void toggle_recording(shell::AppHandle& app)
{
    auto services = registered_platform_services(app);
    RecordingHandoff const handoff {
        [](shell::AppHandle& app) { show_hud(app); },
        [services](shell::AppHandle& app, std::optional<CapturedAudio> audio, std::string mode,
            std::optional<platform::DesktopWindow> target) {
            spawn_pipeline(app, services, std::move(audio), std::move(mode), std::move(target));
        },
    };
    toggle_recording(app, services, handoff);
}

}
