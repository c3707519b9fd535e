#include "engine/ops.hpp"

#include "engine/half.hpp"
#include "engine/hparams.hpp"
#include "engine/kernels.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cmath>

namespace tessaryn::engine {

namespace {

    using kernels::GEMM_NR;

    constexpr size_t ROW_BLOCK = 48; // a multiple of every tile height
    constexpr size_t PANEL_BLOCK = 32; // 512 columns: packing A once serves many panels
    constexpr size_t K_BLOCK = 256;
    constexpr size_t SMALL_M = 4;
    constexpr size_t ELEMENTS_PER_TASK = 16384;

    size_t ceil_div(size_t a, size_t b)
    {
        return (a + b - 1) / b;
    }

    void pack_panel(float const* rows, size_t ld, size_t n_rows, size_t k, float* dst)
    {
        for (size_t kk = 0; kk < k; ++kk)
            for (size_t j = 0; j < static_cast<size_t>(GEMM_NR); ++j)
                dst[kk * GEMM_NR + j] = j < n_rows ? rows[j * ld + kk] : 0.0f;
    }

    float const* f32_data(MatrixView const& w)
    {
        return static_cast<float const*>(w.data);
    }
    uint16_t const* f16_data(MatrixView const& w)
    {
        return static_cast<uint16_t const*>(w.data);
    }

    void pack_weight(ThreadPool& pool, MatrixView const& w, size_t n, size_t k, float* dst)
    {
        if (w.type == TensorType::F32) {
            pack_rows(pool, f32_data(w), k, n, k, dst);
            return;
        }
        auto const& kern = kernels::active();
        pool.run(ceil_div(n, GEMM_NR), [&](size_t panel) {
            size_t first = panel * GEMM_NR;
            size_t count = std::min<size_t>(GEMM_NR, n - first);
            thread_local std::vector<float> rows;
            rows.resize(GEMM_NR * k);
            for (size_t j = 0; j < count; ++j)
                kern.half_to_float_row(f16_data(w) + (first + j) * k, rows.data() + j * k, k);
            pack_panel(rows.data(), k, count, k, dst + panel * GEMM_NR * k);
        });
    }

    // Rows [row0, row1) x columns [k0, k0 + kc) of A as groups of mr rows, k-major inside a
    // group, so the tile kernel reads one contiguous stream.
    void pack_a(float const* a, size_t lda, size_t row0, size_t row1, size_t k0, size_t kc, size_t mr, float* dst)
    {
        for (size_t g = row0; g < row1; g += mr) {
            float* group = dst + (g - row0) * kc;
            for (size_t r = 0; r < mr; ++r) {
                float const* src = a + std::min(g + r, row1 - 1) * lda + k0;
                for (size_t kk = 0; kk < kc; ++kk)
                    group[kk * mr + r] = src[kk];
            }
        }
    }

    // The bias is added by the thread that wrote each range, in the same pass: a decoder
    // step would otherwise wait on a second parallel loop per projection.
    void linear_small(ThreadPool& pool, float const* x, size_t m, size_t k, MatrixView const& w, float const* bias,
        float* y, size_t n)
    {
        auto const& kern = kernels::active();
        pool.run_ranges(n, [&](size_t first, size_t end) {
            for (size_t i = 0; i < m; ++i) {
                float* out = y + i * n;
                if (w.type == TensorType::F16) {
                    kern.dot_f16_rows(f16_data(w) + first * k, k, x + i * k, k, end - first, out + first);
                } else {
                    for (size_t row = first; row < end; ++row)
                        out[row] = kern.dot_f32(f32_data(w) + row * k, x + i * k, k);
                }
                if (bias)
                    for (size_t row = first; row < end; ++row)
                        out[row] += bias[row];
            }
        });
    }

}

size_t packed_size(MatrixView const& w)
{
    return ceil_div(w.rows, GEMM_NR) * GEMM_NR * w.cols;
}

void pack_rows(ThreadPool& pool, float const* src, size_t ld, size_t n, size_t k, float* dst)
{
    pool.run(ceil_div(n, GEMM_NR), [&](size_t panel) {
        size_t first = panel * GEMM_NR;
        pack_panel(src + first * ld, ld, std::min<size_t>(GEMM_NR, n - first), k, dst + panel * GEMM_NR * k);
    });
}

void gemm_packed(ThreadPool& pool, float const* a, size_t lda, size_t m, size_t k, float const* panels, size_t n,
    float* c, size_t ldc)
{
    auto const& kern = kernels::active();
    auto mr = static_cast<size_t>(kern.gemm_packed_rows);
    size_t n_panels = ceil_div(n, GEMM_NR);
    size_t row_blocks = ceil_div(m, ROW_BLOCK);
    size_t col_blocks = ceil_div(n_panels, PANEL_BLOCK);
    pool.run(row_blocks * col_blocks, [&](size_t task) {
        size_t row0 = (task / col_blocks) * ROW_BLOCK;
        size_t row1 = std::min(m, row0 + ROW_BLOCK);
        size_t panel0 = (task % col_blocks) * PANEL_BLOCK;
        size_t panel1 = std::min(n_panels, panel0 + PANEL_BLOCK);
        thread_local LargeVector<float> packed_a;
        packed_a.resize(ceil_div(ROW_BLOCK, mr) * mr * K_BLOCK);
        for (size_t k0 = 0; k0 < k; k0 += K_BLOCK) {
            size_t kc = std::min(K_BLOCK, k - k0);
            pack_a(a, lda, row0, row1, k0, kc, mr, packed_a.data());
            for (size_t p = panel0; p < panel1;) {
                float const* panel = panels + p * GEMM_NR * k + k0 * GEMM_NR;
                size_t width = kern.gemm_micro_packed_pair && p + 1 < panel1 ? 2 : 1;
                int cols = static_cast<int>(std::min<size_t>(width * GEMM_NR, n - p * GEMM_NR));
                for (size_t r = row0; r < row1; r += mr) {
                    int rows = static_cast<int>(std::min<size_t>(mr, row1 - r));
                    float const* a_rows = packed_a.data() + (r - row0) * kc;
                    float* out = c + r * ldc + p * GEMM_NR;
                    if (width == 2)
                        kern.gemm_micro_packed_pair(a_rows, panel, GEMM_NR * k, kc, out, ldc, rows, cols, k0 > 0);
                    else
                        kern.gemm_micro_packed(a_rows, panel, kc, out, ldc, rows, cols, k0 > 0);
                }
                p += width;
            }
        }
    });
}

void linear(
    ThreadPool& pool, Workspace& workspace, float const* x, size_t m, MatrixView const& w, Tensor const* bias, float* y)
{
    size_t n = w.rows;
    size_t k = w.cols;
    if (m <= SMALL_M) {
        linear_small(pool, x, m, k, w, bias ? bias->f32() : nullptr, y, n);
        return;
    }
    workspace.packed.resize(packed_size(w));
    pack_weight(pool, w, n, k, workspace.packed.data());
    gemm_packed(pool, x, k, m, k, workspace.packed.data(), n, y, n);
    if (!bias)
        return;
    float const* b = bias->f32();
    size_t rows_per_task = std::max<size_t>(1, ELEMENTS_PER_TASK / n);
    pool.run(ceil_div(m, rows_per_task), [&](size_t task) {
        size_t end = std::min(m, (task + 1) * rows_per_task);
        for (size_t row = task * rows_per_task; row < end; ++row) {
            float* out = y + row * n;
            for (size_t j = 0; j < n; ++j)
                out[j] += b[j];
        }
    });
}

void layer_norm(
    ThreadPool& pool, float const* x, size_t m, size_t n, Tensor const& weight, Tensor const& bias, float* out)
{
    float const* w = weight.f32();
    float const* b = bias.f32();
    constexpr size_t ROWS_PER_TASK = 16;
    pool.run(ceil_div(m, ROWS_PER_TASK), [&](size_t task) {
        size_t end = std::min(m, (task + 1) * ROWS_PER_TASK);
        for (size_t row = task * ROWS_PER_TASK; row < end; ++row) {
            float const* in = x + row * n;
            double mean = 0.0;
            for (size_t i = 0; i < n; ++i)
                mean += in[i];
            mean /= static_cast<double>(n);
            double var = 0.0;
            for (size_t i = 0; i < n; ++i)
                var += (in[i] - mean) * (in[i] - mean);
            var /= static_cast<double>(n);
            auto scale = static_cast<float>(1.0 / std::sqrt(var + LAYER_NORM_EPS));
            auto shift = static_cast<float>(mean);
            for (size_t i = 0; i < n; ++i)
                out[row * n + i] = (in[i] - shift) * scale * w[i] + b[i];
        }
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
