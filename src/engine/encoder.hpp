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
    std::vector<float> columns;
    std::vector<float> conv1;
    std::vector<float> x;
    std::vector<float> normed;
    std::vector<float> q, k, v;
    std::vector<float> attended;
    std::vector<float> hidden;
    std::vector<float> output; // n_audio_ctx x n_state, after ln_post
};

// Runs the audio encoder on the 3000 frames that start at `seek`.
void encode(ThreadPool& pool, Model const& model, MelSpectrogram const& mel, int seek, EncoderScratch& s);

}
