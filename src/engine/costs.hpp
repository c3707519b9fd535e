#pragma once

#include <cstddef>

namespace tessaryn::engine {

struct Model;

// What the benchmark measures the engine against: the arithmetic of one window's
// encoder (with the decoder's cross-attention keys and values, which it also computes),
// a multiply-add counted as two operations, and the bytes one decoder pass reads (every
// weight of the decoder's layers, the token embedding for the logits, the
// cross-attention caches and `n_keys` positions of the self-attention caches).
[[nodiscard]] double encoder_flops(Model const& model);
[[nodiscard]] double decoder_bytes(Model const& model, size_t n_keys);

}
