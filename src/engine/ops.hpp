#pragma once

#include "engine/buffer.hpp"
#include "engine/gemm.hpp"
#include "engine/tensor.hpp"

#include <cstddef>
#include <span>
#include <vector>

namespace tessaryn::engine {

class ThreadPool;

// Scratch memory of one run, reused between calls so steady state allocates nothing.
struct Workspace {
    LargeVector<float> packed;
};

// The rows of x up to which linear() takes row products, summed as a single-token step
// sums them: a prompt of that many tokens gives what its tokens one by one give.
inline constexpr size_t ROW_PRODUCT_ROWS = 4;

// y[m x n] = x[m x k] * wᵀ (+ bias), w being n rows of k (f16 or f32). Large m goes
// through packed panels and the register-tiled kernel (a prompt's few rows through panels
// converted as they are used); small m through row dot products.
void linear(ThreadPool& pool, Workspace& workspace, float const* x, size_t m, MatrixView const& w, Tensor const* bias,
    float* y);

// The same for weights that read one input, each into its own output (see GemmOutput);
// one pass over x serves them all.
void linear(ThreadPool& pool, Workspace& workspace, float const* x, size_t m, std::span<MatrixView const> weights,
    std::span<GemmOutput const> outputs);

// Rows [first, end) of w times x (+ bias) into out[0, end - first), each summed as
// linear() sums it for a few rows of x.
void project_rows(MatrixView const& w, float const* x, float const* bias, size_t first, size_t end, float* out);

// The rows of w in about 128 KiB of its values: the block in which run_shares hands out
// the rows of a row product's loop. Blocks of 32 KiB made a decoder step 3 % slower.
[[nodiscard]] size_t rows_per_block(MatrixView const& w);

// x[m x n] row by row: (x - mean) / sqrt(var + eps) * weight + bias, into out.
void layer_norm(
    ThreadPool& pool, float const* x, size_t m, size_t n, Tensor const& weight, Tensor const& bias, float* out);

// GELU (tanh form) through a table indexed by the f16 rounding of the input.
void gelu_in_place(ThreadPool& pool, float* x, size_t count);
[[nodiscard]] float gelu(float x);
// GELU of every f16 value, by its bits.
[[nodiscard]] std::vector<float> const& gelu_table();

void add_in_place(ThreadPool& pool, float* x, float const* y, size_t count);

}
