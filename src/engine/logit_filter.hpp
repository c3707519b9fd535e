#pragma once

#include "engine/vocab.hpp"

#include <span>
#include <vector>

namespace tessaryn::engine {

class ThreadPool;

struct FilterOptions {
    float temperature = 0.0f;
    bool no_timestamps = false;
    bool suppress_blank = true;
    int max_initial_timestamp = 50; // in 20 ms steps after timestamp_begin
};

// Applies the decoding rules to one step's logits in place (suppressed = -inf) and
// returns their log-softmax. `tokens` are this attempt's tokens so far.
//     first step: no end of text, no blank, no timestamp past 1.0 s
//     after a timestamp: pairs close and open segments; timestamps never go back
//     when the timestamps together outweigh every text token, a timestamp is forced
// With a pool, the exponentials of the softmax are spread over its threads; the sums
// keep their order, so the result is the same to the bit.
[[nodiscard]] std::vector<float> filter_logits(std::span<float> logits, std::span<Token const> tokens,
    Vocab const& vocab, FilterOptions const& options, ThreadPool* pool = nullptr);
// The same into `logprobs`, which a decoder step reuses.
void filter_logits(std::span<float> logits, std::span<Token const> tokens, Vocab const& vocab,
    FilterOptions const& options, ThreadPool* pool, std::vector<float>& logprobs);

// The sum of exp(x[i] - max) in double, a chunk of x at a time (the chunks set by the
// length alone, so the value does not depend on the threads), the chunks spread over the
// pool's threads (none: this thread); a -inf adds an exact zero.
[[nodiscard]] double sum_of_exponentials(std::span<float const> x, float max, ThreadPool* pool);

}
