#pragma once

#include "base/error/error.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace tessaryn {

// A 16-bit PCM RIFF/WAVE file in memory: the plain 44-byte header for one or two
// channels, WAVE_FORMAT_EXTENSIBLE (68 bytes) for three or more. Each sample is clamped
// to −1 … 1 and scaled by 32767; NaN becomes 0.
//
//     auto wav = encode_wav(samples, 48000, 2); // "RIFF" … "data" …
[[nodiscard]] Result<std::string> encode_wav(std::span<float const> samples, uint32_t sample_rate, uint16_t channels);

// One sample value as it is stored.
[[nodiscard]] int16_t wav_sample_from_float(float value);

}
