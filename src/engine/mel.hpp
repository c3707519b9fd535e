#pragma once

#include "engine/buffer.hpp"

#include <span>

namespace tessaryn::engine {

class ThreadPool;

inline constexpr int SAMPLE_RATE = 16000;
inline constexpr int N_FFT = 400;
inline constexpr int HOP_LENGTH = 160;
inline constexpr int CHUNK_SAMPLES = 30 * SAMPLE_RATE;
inline constexpr int CHUNK_FRAMES = CHUNK_SAMPLES / HOP_LENGTH;

// Normalised log-mel spectrogram, one row of n_frames values per mel band.
struct MelSpectrogram {
    int n_mel = 0;
    int n_frames = 0;
    LargeVector<float> data;
    // The normalised value of a frame that lies wholly in the padding.
    float padding_value = 0.0f;

    [[nodiscard]] float at(int band, int frame) const
    {
        return frame < n_frames ? data[static_cast<size_t>(band) * static_cast<size_t>(n_frames) + frame]
                                : padding_value;
    }
};

// Whisper's front end: reflect-pad 200 samples, zero-pad 30 s plus 200, periodic Hann
// window of 400, hop 160, power spectrum through the file's mel filters (n_mel x 201),
// log10, clamp to 8 below the maximum, then (x + 4) / 4.
[[nodiscard]] MelSpectrogram compute_log_mel(
    std::span<float const> samples, std::span<float const> filters, int n_mel, ThreadPool& pool);

}
