#pragma once

#include "engine/ops.hpp"
#include "engine/vocab.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace tessaryn::engine {

struct Model;
struct StageTimes;
class ThreadPool;

// Keys and values of one decoder layer: the self-attention cache (n_text_ctx rows of
// n_text_state, `self_stride` floats apart, filled a position at a time), and the
// cross-attention keys (per head, n_audio_ctx rows of head_dim, so that a head reads one
// stream) and values (transposed: n_state rows of n_audio_ctx) of the current window,
// in f16. Every layer's self-attention rows of a position lie together, so that the
// positions a window uses are the first part of their block.
struct DecoderLayerCache {
    std::span<float> self_keys; // from position 0 to the end of the block
    std::span<float> self_values;
    size_t self_stride = 0;
    std::span<uint16_t> cross_keys;
    std::span<uint16_t> cross_values_t;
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
    LargeVector<uint16_t> cross_caches; // the same for the cross-attention caches
    int n_past = 0;
    Workspace workspace;
    LargeVector<float> x, normed, q, attended, projected, hidden, scores;
    LargeVector<float> logits;
    StageTimes* times = nullptr; // where decode() adds its single-token steps' stage times, when set
};

// Floats that every layer's self-attention cache takes together.
[[nodiscard]] size_t self_caches_size(Model const& model);
// Floats that every layer's cross-attention cache takes together (two f16 values a float).
[[nodiscard]] size_t cross_caches_size(Model const& model);

// Memory of another owner that nothing uses while the decoder runs, and that a run has
// written already: the caches placed there do not wait on fresh pages, which a virtual
// machine is slow to hand out even when they were faulted in ahead.
struct BorrowedMemory {
    std::span<float> self_caches; // taken when it holds self_caches_size() floats
    std::span<float> cross_caches; // taken when it holds cross_caches_size() floats
};

// The caches and the buffers of fixed size come from `arena` (the heap when null), but
// for the caches that `borrowed` can hold. Self-attention caches that it cannot come
// from `growing` when given: a run writes them a position at a time and most windows
// use a small part, so that arena is left to fault pages in as they are first written.
[[nodiscard]] DecoderState make_decoder_state(
    Model const& model, Arena* arena = nullptr, Arena* growing = nullptr, BorrowedMemory borrowed = {});

// Floats of scratch that compute_cross_cache needs: one layer's key and value weights, packed.
[[nodiscard]] size_t cross_cache_scratch_size(Model const& model);

// Fills every layer's cross-attention cache from the encoder output of this window;
// `scratch` (the encoder's workspace, say) holds each layer's packed weights.
void compute_cross_cache(ThreadPool& pool, Model const& model, std::span<float const> encoder_output,
    std::span<float> scratch, DecoderState& state);

// Runs `tokens` at positions n_past.. and leaves the last token's logits in state.logits.
void decode(ThreadPool& pool, Model const& model, std::span<Token const> tokens, DecoderState& state);

}
