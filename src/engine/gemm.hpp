#pragma once

#include "engine/kernels.hpp"
#include "engine/tensor.hpp"

#include <cstddef>
#include <span>

namespace tessaryn::engine {

class ThreadPool;

// A weight seen as rows x cols (a conv kernel becomes out_channels rows).
struct MatrixView {
    TensorType type = TensorType::F32;
    void const* data = nullptr;
    size_t rows = 0;
    size_t cols = 0;
};

[[nodiscard]] inline MatrixView matrix(Tensor const& t)
{
    return { t.type, t.data.data(), static_cast<size_t>(t.rows()), static_cast<size_t>(t.cols()) };
}

[[nodiscard]] inline MatrixView conv_matrix(Tensor const& t)
{
    return { t.type, t.data.data(), static_cast<size_t>(t.ne[2]), static_cast<size_t>(t.ne[0] * t.ne[1]) };
}

// Weights as GEMM panels (see kernels.hpp): ceil(n / GEMM_NR) panels of k x GEMM_NR floats.
struct Panels {
    float const* data = nullptr;
    size_t n = 0;
    size_t k = 0;
    size_t first_col = 0; // the column data's first panel starts at (a multiple of GEMM_NR)
};

// Floats that pack_weights needs for `weights`.
[[nodiscard]] size_t packed_size(std::span<MatrixView const> weights);

// Converts weights of the same width (f16 or f32) to panels once, the rows of one after
// those of the one before (all but the last a whole number of panels): one product
// then serves projections that read the same input.
[[nodiscard]] Panels pack_weights(
    ThreadPool& pool, std::span<MatrixView const> weights, float* dst, kernels::Table const& kern = kernels::active());

// Where a finished block of the product goes. Each value v of a column first becomes
// v + bias, then gelu(v), then v * scale, then v + add[row][col], each step only when
// asked for; then the store lays it down.
struct GemmOutput {
    enum class Store {
        Rows, // dst[row * ld + col] = v
        AddToRows, // dst[row * ld + col] += v, a residual
        KeyPanels, // per head, panels of 16 rows over head_dim: the attention's keys
        ValuePanels, // per head, panels of 16 columns over the rows: the attention's values
        HalfHeads, // f16, per head n_rows rows of head_dim
        HalfColumns, // f16, transposed: n_rows values per column
    };
    size_t cols = 0; // the columns of the product this output takes, after those before it
    Store store = Store::Rows;
    void* dst = nullptr;
    size_t ld = 0; // Rows and AddToRows
    size_t head_dim = 0; // the per-head stores
    size_t n_rows = 0; // the per-head and transposed stores: the product's rows
    float const* bias = nullptr;
    bool gelu = false;
    float scale = 1.0f;
    float const* add = nullptr; // row stride `cols`
};

// The product of A (m rows of w.k floats, row stride lda) and the packed weights' rows,
// handed to `outputs` in turn: their widths sum to w.n. Every sum runs over k in blocks
// of 256, each block summed on its own and added in order, whatever the threads, the
// tile or the blocking: the value of each output depends on nothing else. `kern` is
// the active kernels but in tests.
//
//     GemmOutput q { .cols = 512, .dst = q_rows, .ld = 512, .bias = b };
//     gemm(pool, x, 512, 1500, pack_weights(pool, weights, buffer), std::span(&q, 1));
void gemm(ThreadPool& pool, float const* a, size_t lda, size_t m, Panels const& w, std::span<GemmOutput const> outputs,
    kernels::Table const& kern = kernels::active());

// The same product with the weights as they lie: each thread converts the few panels
// it takes into its own cache just before it uses them, instead of all of them going
// out to memory and back first. For few rows of A (a prompt), where every panel serves
// a single block of rows anyway; every value as gemm() gives it, to the bit.
void gemm_unpacked(ThreadPool& pool, float const* a, size_t lda, size_t m, std::span<MatrixView const> weights,
    std::span<GemmOutput const> outputs, kernels::Table const& kern = kernels::active());

// The rows of A up to which gemm_unpacked() is the quicker: one block of rows.
inline constexpr size_t FEW_ROWS = 144;

// x[m x down.n] += gelu(in * upᵀ + up_bias) * downᵀ + down_bias, a block of rows at a
// time, each block's hidden rows (up.n wide) kept in its thread's cache instead of
// going out to memory and back: every value as the two products give it.
void mlp(ThreadPool& pool, float const* in, size_t m, Panels const& up, float const* up_bias, Panels const& down,
    float const* down_bias, float* x, kernels::Table const& kern = kernels::active());

}
