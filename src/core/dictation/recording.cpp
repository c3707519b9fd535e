#include "core/dictation/recording.hpp"

#include "base/log/log.hpp"
#include "core/audio/capture.hpp"
#include "core/dictation/frontmost_app.hpp"
#include "core/events/emit.hpp"
#include "core/state/state.hpp"

#include <atomic>
#include <tuple>
#include <utility>

namespace tessaryn {

namespace {

    constexpr char const* TARGET = "tessaryn_lib::hotkey";

    // An atomic flip; returns the value before it (std::atomic<bool> has no fetch_xor).
    bool flip(std::atomic<bool>& flag)
    {
        bool before = flag.load();
        while (!flag.compare_exchange_weak(before, !before)) { }
        return before;
    }

    Result<ActiveRecording> open_microphone(PlatformServices const& services)
    {
        if (!services.audio)
            return fail(NO_MICROPHONE_MESSAGE);
        return start_capture(*services.audio);
    }

    void remember_target_app(AppState& state, PlatformServices const& services)
    {
        auto window = capture_front_window(services.automation.get());
        if (window)
            log::info(TARGET, "🎯 Captured target app: {}", window->app);
        else
            log::warn(TARGET, "🎯 Could not capture frontmost app, paste may land in Tessaryn");
        std::lock_guard lock(state.target_app->mutex);
        state.target_app->value = std::move(window);
    }

    void start_recording(
        shell::AppHandle& app, AppState& state, PlatformServices const& services, RecordingHandoff const& handoff)
    {
        log::info(TARGET, "▶ Recording STARTED");
        remember_target_app(state, services);

        auto capture = open_microphone(services);
        if (!capture) {
            auto message = capture.error().message();
            log::error(TARGET, "Microphone error: {}", message);
            flip(*state.is_recording);
            // Told to the pages that listen; the toggle is back to idle either way.
            std::ignore = emit_failure(app, "recording-error", FailureKind::NoMicrophone, message);
            return;
        }

        {
            std::lock_guard lock(state.recording->mutex);
            state.recording->value = std::move(*capture);
        }

        log::info(TARGET, "🪟 show_hud dispatching to main thread...");
        if (handoff.show_hud)
            app.run_on_main_thread([&app, show = handoff.show_hud] { show(app); });
        set_recording_state(app, true);
    }

    std::optional<CapturedAudio> take_captured_audio(AppState& state)
    {
        std::lock_guard lock(state.recording->mutex);
        auto& slot = state.recording->value;
        if (!slot)
            return std::nullopt;
        CapturedAudio audio { {}, slot->sample_rate, slot->channels };
        {
            std::lock_guard samples_lock(slot->buffer->mutex);
            // Taken rather than copied: the recording and its buffer are dropped next, and a
            // copy of a long clip would keep the audio callback waiting on this lock.
            audio.samples = std::exchange(slot->buffer->samples, {});
        }
        // Dropping the recording stops the stream while `recording` is still held.
        slot.reset();
        return audio;
    }

    void stop_recording(shell::AppHandle& app, AppState& state, RecordingHandoff const& handoff)
    {
        log::info(TARGET, "■ Recording STOPPED, processing...");
        set_recording_state(app, false);
        auto audio = take_captured_audio(state);

        std::string mode;
        {
            std::lock_guard lock(state.current_mode->mutex);
            mode = state.current_mode->value;
        }
        std::optional<platform::DesktopWindow> target;
        {
            std::lock_guard lock(state.target_app->mutex);
            target = state.target_app->value;
        }
        if (handoff.spawn_pipeline)
            handoff.spawn_pipeline(app, std::move(audio), std::move(mode), std::move(target));
    }

}

void toggle_recording(shell::AppHandle& app, PlatformServices const& services, RecordingHandoff const& handoff)
{
    auto state = require_app_state(app);
    if (flip(*state->is_recording))
        stop_recording(app, *state, handoff);
    else
        start_recording(app, *state, services, handoff);
}

Result<void> emit_recording_state_changed(shell::Window& window, bool recording)
{
    return window.emit("recording-state-changed", nlohmann::json(recording));
}

// A window that misses the change shows it on the next one; the recording goes on.
void set_recording_state(shell::AppHandle& app, bool recording)
{
    for (char const* label : { "main", "hud" }) {
        if (auto window = app.get_window(label))
            std::ignore = emit_recording_state_changed(*window, recording);
    }
}

}
