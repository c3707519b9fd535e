#pragma once

#include <cstddef>
#include <span>

namespace tessaryn::engine {

class ThreadPool;

// Floats of scratch that fused_attention over n positions needs (its packed keys and values).
[[nodiscard]] size_t attention_scratch_size(size_t n, size_t state, size_t n_head);

// Full (non-causal) multi-head attention over n positions, flash style: per head and
// block of queries the scores of one block of keys at a time, with a running softmax,
// so the n x n score matrix never exists. q, k, v and out are n rows of `state`
// values; q is scaled in place.
void fused_attention(ThreadPool& pool, std::span<float> scratch, float* q, float const* k, float const* v, size_t n,
    size_t state, size_t n_head, float* out);
}
