#pragma once

#include "base/error/error.hpp"
#include "core/audio/active_recording.hpp"
#include "platform/audio_input.hpp"

#include <span>
#include <string>

namespace tessaryn {

// The microphone half of a recording start: the default input device at its own rate
// and channel count, 32-bit float samples, already running.
[[nodiscard]] Result<ActiveRecording> start_capture(platform::AudioInput& input);

// The stream's data callback: appends the block, unchanged, to the buffer.
void on_audio_input(SampleBuffer& buffer, std::span<float const> samples);
// The stream's error callback: logged only; the capture goes on.
void on_audio_stream_error(std::string const& message);

[[nodiscard]] Error microphone_config_error(Error cause);
[[nodiscard]] Error microphone_open_error(Error cause);
[[nodiscard]] Error microphone_start_error(Error cause);

inline constexpr char const* NO_MICROPHONE_MESSAGE
    = "No microphone found. Check System Settings → Privacy → Microphone.";

}
