#pragma once

#include "engine/attention.hpp"
#include "engine/ops.hpp"

#include <span>

namespace tessaryn::engine {

struct Model;
struct MelSpectrogram;
struct StageTimes;
class ThreadPool;

// Buffers of the encoder, kept across windows: views into one block, where buffers
// whose uses never overlap share memory. conv1 spans q and attended (free during the
// convolutions); the attention's keys and values and, after the encoder, the decoder's
// packed cross-attention weights and then its self-attention caches use hidden (free
// meanwhile); the decoder's cross-attention caches use `spare`, which starts with x,
// normed, q and attended (free once the encoder output is made).
struct EncoderScratch {
    EncoderScratch() = default;
    // A move keeps the views valid (the block moves with `memory`); a copy would not.
    EncoderScratch(EncoderScratch&&) = default;
    EncoderScratch& operator=(EncoderScratch&&) = default;
    EncoderScratch(EncoderScratch const&) = delete;
    EncoderScratch& operator=(EncoderScratch const&) = delete;

    Workspace workspace;
    LargeVector<float> memory;
    std::span<float> conv1;
    std::span<float> x;
    std::span<float> normed;
    std::span<float> q;
    std::span<float> attended;
    std::span<float> output; // n_audio_ctx x n_state, after ln_post
    std::span<float> hidden;
    std::span<float> spare;
    StageTimes* times = nullptr; // where encode() adds its stages' times, when set
};

// The encoder's buffers at their full sizes, from `arena` (the heap when null).
[[nodiscard]] EncoderScratch make_encoder_scratch(Model const& model, Arena* arena);

// Runs the audio encoder on the 3000 frames that start at `seek`.
void encode(ThreadPool& pool, Model const& model, MelSpectrogram const& mel, int seek, EncoderScratch& s);

}
