#pragma once

#include <cstddef>
#include <span>

namespace tessaryn::engine {

class ThreadPool;

// The keys and values fused_attention reads, in one block of scratch, as the
// projections store them (GemmOutput::Store::KeyPanels and ValuePanels).
struct AttentionInputs {
    float* keys;
    float* values;
};

// Floats of scratch that the keys and values of n positions take.
[[nodiscard]] size_t attention_scratch_size(size_t n, size_t state, size_t n_head);
[[nodiscard]] AttentionInputs attention_inputs(std::span<float> scratch, size_t n, size_t state, size_t n_head);

// What the queries are multiplied by before they meet the keys, 1 / sqrt(head_dim).
[[nodiscard]] float attention_scale(size_t head_dim);

// Full (non-causal) multi-head attention over n positions, flash style: per head and
// block of queries the scores of one block of keys at a time (a window's 1500 keys are
// one block), with a running softmax, so the n x n score matrix never exists. q
// (already scaled) and out are n rows of `state` values.
void fused_attention(
    ThreadPool& pool, float const* q, AttentionInputs const& kv, size_t n, size_t state, size_t n_head, float* out);

// Floats that one head's keys and values of n_keys positions take, laid out as for
// fused_attention: the key panels, then the value panels.
[[nodiscard]] size_t head_inputs_size(size_t n_keys, size_t head_dim);

// The same attention for one head, on the calling thread, of n_queries queries over
// n_keys keys (`inputs`, as head_inputs_size() lays them out): q and out are rows of
// `state` values, of which the head's columns are read and written.
void attend_head(float const* q, size_t n_queries, float const* inputs, size_t n_keys, size_t state, size_t n_head,
    size_t head, float* out);
}
