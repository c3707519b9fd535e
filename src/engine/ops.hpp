#pragma once

#include "engine/buffer.hpp"
#include "engine/tensor.hpp"

#include <cstddef>
#include <vector>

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

// Scratch memory of one run, reused between calls so steady state allocates nothing.
struct Workspace {
    LargeVector<float> packed;
};

// Floats of Workspace::packed that linear() needs for the weight `w`.
[[nodiscard]] size_t packed_size(MatrixView const& w);

// y[m x n] = x[m x k] * wᵀ (+ bias), w being n rows of k (f16 or f32). Large m goes
// through packed panels and the register-tiled kernel; small m through row dot products.
void linear(ThreadPool& pool, Workspace& workspace, float const* x, size_t m, MatrixView const& w, Tensor const* bias,
    float* y);

// Packs rows [0, n) of a row-major matrix (row stride ld, k columns) into GEMM panels.
void pack_rows(ThreadPool& pool, float const* src, size_t ld, size_t n, size_t k, float* dst);

// C[m x n] = A[m x k] * panelsᵀ for n columns held in ceil(n / 16) packed panels.
void gemm_packed(ThreadPool& pool, float const* a, size_t lda, size_t m, size_t k, float const* panels, size_t n,
    float* c, size_t ldc);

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
