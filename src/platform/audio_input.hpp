#pragma once

#include "base/error/error.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace tessaryn::platform {

// A capture stream; destroying it stops the capture and gives the device back.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Starting a stream that already runs changes nothing.
    [[nodiscard]] virtual Result<void> play() = 0;
};

// The format a device offers by default.
struct AudioInputConfig {
    uint32_t sample_rate { 0 };
    uint16_t channels { 0 };
};

// One block of interleaved 32-bit float samples, called on the audio system's thread.
using AudioDataCallback = std::function<void(std::span<float const> samples)>;
// A stream error after the stream was built, called on the audio system's thread.
using AudioErrorCallback = std::function<void(std::string const& message)>;

// The audio input library: the default input device, its default format and float32
// capture streams on it. Linux: PulseAudio (the default source).
//
//     auto device = input.default_input_device();
//     auto config = input.default_input_config(*device);
//     auto stream = input.build_input_stream(*device, *config, on_data, on_error);
//     (*stream)->play();
class AudioInput {
public:
    virtual ~AudioInput() = default;
    // An identifier of the default input device; an error when there is none.
    [[nodiscard]] virtual Result<std::string> default_input_device() = 0;
    // The device's human-readable name.
    [[nodiscard]] virtual Result<std::string> device_name(std::string const& device) = 0;
    [[nodiscard]] virtual Result<AudioInputConfig> default_input_config(std::string const& device) = 0;
    // A stream at exactly `config`, delivering float32 interleaved blocks; not yet started.
    [[nodiscard]] virtual Result<std::unique_ptr<AudioStream>> build_input_stream(std::string const& device,
        AudioInputConfig const& config, AudioDataCallback on_data, AudioErrorCallback on_error)
        = 0;
};

}
