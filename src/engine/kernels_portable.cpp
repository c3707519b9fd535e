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
                    acc[r][j] += a[k * 6 + r] * panel[k * GEMM_NR + j];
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
    static Table const table { dot_f32, dot_f16, dot_f16_rows, half_to_float_row, float_to_half_row, gemm_micro,
        nullptr, gemm_micro_packed, nullptr, max_of, exp_sum, axpy, gelu_lookup, "portable", 6, 6 };
    return table;
}

Table const& active()
{
    static Table const& table = avx512() ? *avx512() : avx2() ? *avx2() : portable();
    return table;
}

}
