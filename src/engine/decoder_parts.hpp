#pragma once

#include "engine/decoder.hpp"

#include <cstddef>
#include <span>

namespace tessaryn::engine {

// The pieces of a decoder pass that the pass over a prompt (decoder.cpp) and the
// single-token step (decoder_step.cpp) share, so that both compute every value alike,
// and the one a long prompt takes instead (attend_cross_rows), within rounding of it.
struct DecoderDims {
    size_t state;
    size_t n_head;
    size_t head_dim;
    size_t audio_ctx;
};

[[nodiscard]] DecoderDims decoder_dims(Model const& model);

// x[i] = token embedding + positional embedding of tokens[i] at position n_past + i.
void embed(Model const& model, std::span<Token const> tokens, int n_past, float* x);

// Softmax-weighted sum over the first `n_keys` cached positions, for one query and head.
// Position j's key and value are `stride` floats after position j - 1's.
void attend_cached(DecoderDims const& d, float const* q, float const* keys, float const* values, size_t stride,
    size_t n_keys, float* scores, float* out);

// The same over the window's audio positions, from the f16 cross-attention cache.
void attend_cross(
    DecoderDims const& d, float const* q, DecoderLayerCache const& cache, size_t head, float* scores, float* out);

// The same for the n queries of a prompt (rows of `state` values, as is out), as one
// product over the queries: the head's keys and values are converted to f32 panels once
// for all of them. Values within rounding of attend_cross()'s, not to the bit, so only
// for prompts that take products rather than row products (see ROW_PRODUCT_ROWS).
void attend_cross_rows(
    DecoderDims const& d, float const* q, size_t n, DecoderLayerCache const& cache, size_t head, float* out);

// Runs one token at position state.n_past through every layer (see decode()).
void decode_step(ThreadPool& pool, Model const& model, Token token, DecoderState& state);

}
