#pragma once

#include "engine/buffer.hpp"

#include <cstddef>
#include <vector>

namespace tessaryn::engine {

class ThreadPool;

struct AttentionScratch {
    LargeVector<float> keys;
    LargeVector<float> values;
};

// Scratch for fused_attention over n positions, from `arena` (the heap when null).
[[nodiscard]] AttentionScratch make_attention_scratch(size_t n, size_t state, size_t n_head, Arena* arena);

// Full (non-causal) multi-head attention over n positions, flash style: per head and
// block of queries the scores of one block of keys at a time, with a running softmax,
// so the n x n score matrix never exists. q, k, v and out are n rows of `state`
// values; q is scaled in place.
void fused_attention(ThreadPool& pool, AttentionScratch& scratch, float* q, float const* k, float const* v, size_t n,
    size_t state, size_t n_head, float* out);

}
