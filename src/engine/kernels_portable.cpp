#include "engine/kernels.hpp"

#include "engine/half.hpp"

#include <algorithm>
#include <cmath>

namespace tessaryn::engine::kernels {

namespace {

    float dot_f32(float const* a, float const* b, size_t n)
    {
        float sum[4] = {};
        size_t i = 0;
        for (; i + 4 <= n; i += 4)
            for (size_t j = 0; j < 4; ++j)
                sum[j] += a[i + j] * b[i + j];
        for (; i < n; ++i)
            sum[0] += a[i] * b[i];
        return (sum[0] + sum[1]) + (sum[2] + sum[3]);
    }

    float dot_f16(uint16_t const* a, float const* b, size_t n)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < n; ++i)
            sum += half_to_float(load_half(a + i)) * b[i];
        return sum;
    }

    void dot_f16_rows(uint16_t const* a, size_t stride, float const* b, size_t n, size_t rows, float* out)
    {
        for (size_t r = 0; r < rows; ++r)
            out[r] = dot_f16(a + r * stride, b, n);
    }

    void half_to_float_row(uint16_t const* src, float* dst, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            dst[i] = half_to_float(load_half(src + i));
    }

    void float_to_half_row(float const* src, uint16_t* dst, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            dst[i] = float_to_half(src[i]);
    }

    template<typename T, typename Convert>
    void pack_panel(T const* rows, size_t ld, size_t n_rows, size_t k, float* panel, Convert convert)
    {
        for (size_t kk = 0; kk < k; ++kk)
            for (size_t j = 0; j < static_cast<size_t>(GEMM_NR); ++j)
                panel[kk * GEMM_NR + j] = j < n_rows ? convert(rows + j * ld + kk) : 0.0f;
    }

    void pack_panel_f32(float const* rows, size_t ld, size_t n_rows, size_t k, float* panel)
    {
        pack_panel(rows, ld, n_rows, k, panel, [](float const* p) { return *p; });
    }

    void pack_panel_f16(uint16_t const* rows, size_t ld, size_t n_rows, size_t k, float* panel)
    {
        pack_panel(rows, ld, n_rows, k, panel, [](uint16_t const* p) { return half_to_float(load_half(p)); });
    }

    constexpr int PACKED_ROWS = 6;

    void pack_a(float const* a, size_t lda, int rows, size_t kc, float* dst)
    {
        for (int r = 0; r < PACKED_ROWS; ++r) {
            float const* src = a + static_cast<size_t>(std::min(r, rows - 1)) * lda;
            for (size_t kk = 0; kk < kc; ++kk)
                dst[kk * PACKED_ROWS + r] = src[kk];
        }
    }

    void gemm_micro(float const* a, size_t lda, float const* panel, size_t kc, float* c, size_t ldc, int rows, int cols,
        bool accumulate)
    {
        float acc[6][GEMM_NR] = {};
        for (size_t k = 0; k < kc; ++k) {
            float const* p = panel + k * GEMM_NR;
            for (int r = 0; r < rows; ++r) {
                float value = a[r * lda + k];
                for (int j = 0; j < GEMM_NR; ++j)
                    acc[r][j] += value * p[j];
            }
        }
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < cols; ++j)
                c[r * ldc + j] = accumulate ? c[r * ldc + j] + acc[r][j] : acc[r][j];
    }

    void gemm_micro_packed(
        float const* a, float const* panel, size_t kc, float* c, size_t ldc, int rows, int cols, bool accumulate)
    {
        float acc[6][GEMM_NR] = {};
        for (size_t k = 0; k < kc; ++k)
            for (int r = 0; r < rows; ++r)
                for (int j = 0; j < GEMM_NR; ++j)
                    acc[r][j] += a[k * PACKED_ROWS + r] * panel[k * GEMM_NR + j];
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < cols; ++j)
                c[r * ldc + j] = accumulate ? c[r * ldc + j] + acc[r][j] : acc[r][j];
    }

    float max_of(float const* x, size_t n)
    {
        return *std::max_element(x, x + n);
    }

    float exp_sum(float* x, size_t n, float max)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            x[i] = std::exp(x[i] - max);
            sum += x[i];
        }
        return sum;
    }

    void axpy(float a, float const* x, float* y, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            y[i] += a * x[i];
    }

    void gelu_lookup(float* x, size_t n, float const* table)
    {
        for (size_t i = 0; i < n; ++i) {
            if (x[i] <= -10.0f)
                x[i] = 0.0f;
            else if (x[i] < 10.0f)
                x[i] = table[float_to_half(x[i])];
        }
    }

}

Table const& portable()
{
    static Table const table { .dot_f32 = dot_f32,
        .dot_f16 = dot_f16,
        .dot_f16_rows = dot_f16_rows,
        .half_to_float_row = half_to_float_row,
        .float_to_half_row = float_to_half_row,
        .pack_panel_f32 = pack_panel_f32,
        .pack_panel_f16 = pack_panel_f16,
        .pack_a = pack_a,
        .gemm_micro = gemm_micro,
        .gemm_micro_pair = nullptr,
        .gemm_micro_packed = gemm_micro_packed,
        .gemm_micro_packed_pair = nullptr,
        .max_of = max_of,
        .exp_sum = exp_sum,
        .axpy = axpy,
        .gelu_lookup = gelu_lookup,
        .name = "portable",
        .gemm_rows = 6,
        .gemm_packed_rows = PACKED_ROWS };
    return table;
}

Table const& active()
{
    static Table const& table = avx512() ? *avx512() : avx2() ? *avx2() : portable();
    return table;
}

}
