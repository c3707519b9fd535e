#include "engine/ops.hpp"

#include "engine/half.hpp"
#include "engine/hparams.hpp"
#include "engine/kernels.hpp"
#include "engine/shares.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cmath>

namespace tessaryn::engine {

namespace {

    constexpr size_t ELEMENTS_PER_TASK = 16384;

    size_t ceil_div(size_t a, size_t b)
    {
        return (a + b - 1) / b;
    }

    float const* f32_data(MatrixView const& w)
    {
        return static_cast<float const*>(w.data);
    }
    uint16_t const* f16_data(MatrixView const& w)
    {
        return static_cast<uint16_t const*>(w.data);
    }

}

void project_rows(MatrixView const& w, float const* x, float const* bias, size_t first, size_t end, float* out)
{
    auto const& kern = kernels::active();
    size_t k = w.cols;
    if (w.type == TensorType::F16) {
        kern.dot_f16_rows(f16_data(w) + first * k, k, x, k, end - first, out);
    } else {
        for (size_t row = first; row < end; ++row)
            out[row - first] = kern.dot_f32(f32_data(w) + row * k, x, k);
    }
    if (bias)
        for (size_t row = first; row < end; ++row)
            out[row - first] += bias[row];
}

size_t rows_per_block(MatrixView const& w)
{
    constexpr size_t BLOCK_BYTES = size_t { 128 } << 10;
    size_t row_bytes = w.cols * (w.type == TensorType::F16 ? sizeof(uint16_t) : sizeof(float));
    return std::max<size_t>(1, BLOCK_BYTES / std::max<size_t>(1, row_bytes));
}

namespace {

    // The bias is added by the thread that wrote each block, in the same pass: a decoder
    // step would otherwise wait on a second parallel loop per projection.
    void linear_small(ThreadPool& pool, float const* x, size_t m, MatrixView const& w, float const* bias, float* y)
    {
        size_t n = w.rows;
        run_shares(pool, n, rows_per_block(w), [&](size_t first, size_t end) {
            for (size_t i = 0; i < m; ++i)
                project_rows(w, x + i * w.cols, bias, first, end, y + i * n + first);
        });
    }

}

void linear(
    ThreadPool& pool, Workspace& workspace, float const* x, size_t m, MatrixView const& w, Tensor const* bias, float* y)
{
    if (m <= ROW_PRODUCT_ROWS) {
        linear_small(pool, x, m, w, bias ? bias->f32() : nullptr, y);
        return;
    }
    GemmOutput out { .cols = w.rows, .dst = y, .ld = w.rows, .bias = bias ? bias->f32() : nullptr };
    linear(pool, workspace, x, m, std::span(&w, 1), std::span(&out, 1));
}

void linear(ThreadPool& pool, Workspace& workspace, float const* x, size_t m, std::span<MatrixView const> weights,
    std::span<GemmOutput const> outputs)
{
    if (m <= FEW_ROWS) {
        gemm_unpacked(pool, x, weights[0].cols, m, weights, outputs);
        return;
    }
    workspace.packed.resize(packed_size(weights));
    Panels panels = pack_weights(pool, weights, workspace.packed.data());
    gemm(pool, x, panels.k, m, panels, outputs);
}

namespace {

    // Rows side by side: each row's sums run in the order they always did, but the
    // chains of additions of several rows overlap instead of each waiting on its own.
    template<size_t ROWS> void normalise_rows(float const* x, size_t n, float const* w, float const* b, float* out)
    {
        double mean[ROWS] = {};
        double var[ROWS] = {};
        for (size_t i = 0; i < n; ++i)
            for (size_t r = 0; r < ROWS; ++r)
                mean[r] += x[r * n + i];
        for (size_t r = 0; r < ROWS; ++r)
            mean[r] /= static_cast<double>(n);
        for (size_t i = 0; i < n; ++i)
            for (size_t r = 0; r < ROWS; ++r)
                var[r] += (x[r * n + i] - mean[r]) * (x[r * n + i] - mean[r]);
        for (size_t r = 0; r < ROWS; ++r) {
            var[r] /= static_cast<double>(n);
            auto scale = static_cast<float>(1.0 / std::sqrt(var[r] + LAYER_NORM_EPS));
            auto shift = static_cast<float>(mean[r]);
            float const* in = x + r * n;
            for (size_t i = 0; i < n; ++i)
                out[r * n + i] = (in[i] - shift) * scale * w[i] + b[i];
        }
    }

}

void layer_norm(
    ThreadPool& pool, float const* x, size_t m, size_t n, Tensor const& weight, Tensor const& bias, float* out)
{
    float const* w = weight.f32();
    float const* b = bias.f32();
    constexpr size_t ROWS_PER_TASK = 16;
    pool.run(ceil_div(m, ROWS_PER_TASK), [&](size_t task) {
        size_t end = std::min(m, (task + 1) * ROWS_PER_TASK);
        size_t row = task * ROWS_PER_TASK;
        for (; row + 4 <= end; row += 4)
            normalise_rows<4>(x + row * n, n, w, b, out + row * n);
        for (; row < end; ++row)
            normalise_rows<1>(x + row * n, n, w, b, out + row * n);
    });
}

std::vector<float> const& gelu_table()
{
    static std::vector<float> const table = [] {
        std::vector<float> values(65536);
        for (uint32_t h = 0; h < 65536; ++h) {
            double v = half_to_float(static_cast<uint16_t>(h));
            values[h]
                = static_cast<float>(0.5 * v * (1.0 + std::tanh(0.7978845608028654 * (v + 0.044715 * v * v * v))));
        }
        return values;
    }();
    return table;
}

float gelu(float x)
{
    if (x <= -10.0f)
        return 0.0f;
    if (x >= 10.0f)
        return x;
    return gelu_table()[float_to_half(x)];
}

void gelu_in_place(ThreadPool& pool, float* x, size_t count)
{
    float const* table = gelu_table().data(); // built before the workers race for it
    auto const& kern = kernels::active();
    pool.run(ceil_div(count, ELEMENTS_PER_TASK), [&](size_t task) {
        size_t first = task * ELEMENTS_PER_TASK;
        kern.gelu_lookup(x + first, std::min(count, first + ELEMENTS_PER_TASK) - first, table);
    });
}

void add_in_place(ThreadPool& pool, float* x, float const* y, size_t count)
{
    pool.run(ceil_div(count, ELEMENTS_PER_TASK), [&](size_t task) {
        size_t end = std::min(count, (task + 1) * ELEMENTS_PER_TASK);
        for (size_t i = task * ELEMENTS_PER_TASK; i < end; ++i)
            x[i] += y[i];
    });
}

}
