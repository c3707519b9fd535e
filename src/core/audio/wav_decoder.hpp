#pragma once

#include "base/error/error.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tessaryn {

// Interleaved samples as read from a WAV file.
struct DecodedAudio {
    std::vector<float> samples;
    uint16_t channels = 0;
    uint32_t sample_rate = 0;
};

// Reads a RIFF/WAVE file: 32-bit float samples as they are; 8- and 16-bit integer
// samples over 32767 (16-bit) or 2^(bits - 1) (8-bit, unsigned in the file), unclamped.
// Before reading a sample it refuses rates below 1,000 or above 768,000 Hz (as a header
// the reader rejects) and clips that would last over 30 minutes at 16 kHz.
// Errors: "Failed to decode recorded audio for local Whisper" around "Failed to open WAV
// reader", "Failed to read f32 sample" or "Failed to read i16 sample", each around the
// reader's own error.
//
//     auto audio = decode_wav_samples(wav); // audio->samples, audio->channels, audio->sample_rate
[[nodiscard]] Result<DecodedAudio> decode_wav_samples(std::string_view wav);

// Mean of each whole frame's channels; a trailing partial frame is dropped.
[[nodiscard]] std::vector<float> mix_to_mono(std::vector<float> const& samples, uint16_t channels);

// Linear interpolation from `sample_rate` to 16 kHz; length round(n * 16000 / rate).
[[nodiscard]] std::vector<float> resample_linear(std::vector<float> const& samples, uint32_t sample_rate);

}
