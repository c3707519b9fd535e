#pragma once

#include "engine/attention.hpp"
#include "engine/ops.hpp"

#include <vector>

namespace tessaryn::engine {

struct Model;
struct MelSpectrogram;
class ThreadPool;

// Buffers of the encoder, kept across windows.
struct EncoderScratch {
    Workspace workspace;
    AttentionScratch attention;
    LargeVector<float> conv1;
    LargeVector<float> x;
    LargeVector<float> normed;
    LargeVector<float> q, k, v;
    LargeVector<float> attended;
    LargeVector<float> hidden;
    LargeVector<float> output; // n_audio_ctx x n_state, after ln_post
};

// The encoder's buffers at their full sizes, from `arena` (the heap when null).
[[nodiscard]] EncoderScratch make_encoder_scratch(Model const& model, Arena* arena);

// Runs the audio encoder on the 3000 frames that start at `seek`.
void encode(ThreadPool& pool, Model const& model, MelSpectrogram const& mel, int seek, EncoderScratch& s);

}
