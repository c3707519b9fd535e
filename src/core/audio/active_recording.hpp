#pragma once

#include "platform/audio_input.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaryn {

// The samples of one capture, interleaved as the device delivers them.
struct SampleBuffer {
    std::mutex mutex;
    std::vector<float> samples;
};

// One running capture; destroying it stops the stream.
struct ActiveRecording {
    std::unique_ptr<platform::AudioStream> stream;
    std::shared_ptr<SampleBuffer> buffer;
    uint32_t sample_rate { 0 };
    uint16_t channels { 0 };
};

}
