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
// convolutions); the unfolded input, the attention's keys and values and the MLP's
// packed weights use hidden (free meanwhile). After the encoder, the decoder's packed
// cross-attention weights use the workspace, and its caches `spare`, which starts with
// x, normed, q, attended and hidden (free once the output is made).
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
