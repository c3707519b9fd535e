#pragma once

#include "engine/ops.hpp"
#include "engine/vocab.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace tessaryn::engine {

struct Model;
class ThreadPool;

// Keys and values of one decoder layer: the self-attention cache (n_text_ctx rows of
// n_text_state, filled a position at a time), and the cross-attention keys (per head,
// n_audio_ctx rows of head_dim, so that a head reads one stream) and values
// (transposed: n_state rows of n_audio_ctx) of the current window, in f16.
struct DecoderLayerCache {
    std::span<float> self_keys;
    std::span<float> self_values;
    LargeVector<uint16_t> cross_keys;
    LargeVector<uint16_t> cross_values_t;
};

struct DecoderState {
    DecoderState() = default;
    // A move keeps the caches' views valid (their block moves with it); a copy would not.
    DecoderState(DecoderState&&) = default;
    DecoderState& operator=(DecoderState&&) = default;
    DecoderState(DecoderState const&) = delete;
    DecoderState& operator=(DecoderState const&) = delete;

    std::vector<DecoderLayerCache> layers;
    LargeVector<float> self_caches; // every layer's self-attention cache, unless they borrow memory
    int n_past = 0;
    Workspace workspace;
    LargeVector<float> x, normed, q, attended, projected, hidden, scores;
    LargeVector<float> logits;
};

// Floats that every layer's self-attention cache takes together.
[[nodiscard]] size_t self_caches_size(Model const& model);

// The caches and the buffers of fixed size come from `arena` (the heap when null). The
// self-attention caches take `borrowed` when it holds self_caches_size() floats (memory
// that nothing uses while the decoder runs, and that a run has written already, so that
// a position's first keys do not wait on fresh pages), else come from `growing` when
// given: a run writes them a position at a time and most windows use a small part, so
// that arena is left to fault pages in as they are first written.
[[nodiscard]] DecoderState make_decoder_state(
    Model const& model, Arena* arena = nullptr, Arena* growing = nullptr, std::span<float> borrowed = {});

// Floats of scratch that compute_cross_cache needs: one layer's key and value weights, packed.
[[nodiscard]] size_t cross_cache_scratch_size(Model const& model);

// Fills every layer's cross-attention cache from the encoder output of this window;
// `scratch` (the encoder's MLP buffer, say) holds each layer's packed weights.
void compute_cross_cache(ThreadPool& pool, Model const& model, std::span<float const> encoder_output,
    std::span<float> scratch, DecoderState& state);

// Runs `tokens` at positions n_past.. and leaves the last token's logits in state.logits.
void decode(ThreadPool& pool, Model const& model, std::span<Token const> tokens, DecoderState& state);

}
