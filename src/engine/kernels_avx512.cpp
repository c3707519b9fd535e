// The GEMM tile in AVX-512 registers: twelve rows of sixteen accumulators. Compiled for
// the baseline like the rest; selected only after the CPU check in avx512().
#include "engine/kernels.hpp"

#include <immintrin.h>

#include <algorithm>

namespace tessaryn::engine::kernels {

__attribute__((target("avx512f"))) void gemm_micro_avx512(float const* a, size_t lda, float const* panel, size_t kc,
    float* c, size_t ldc, int rows, int cols, bool accumulate)
{
    constexpr int MR = 12;
    float const* row[MR];
    for (int r = 0; r < MR; ++r)
        row[r] = a + static_cast<size_t>(std::min(r, rows - 1)) * lda;
    __m512 acc[MR];
    for (auto& v : acc)
        v = _mm512_setzero_ps();
    for (size_t k = 0; k < kc; ++k) {
        __m512 b = _mm512_loadu_ps(panel + k * GEMM_NR);
#pragma GCC unroll 12
        for (int r = 0; r < MR; ++r)
            acc[r] = _mm512_fmadd_ps(_mm512_set1_ps(row[r][k]), b, acc[r]);
    }
    auto mask = static_cast<__mmask16>(cols >= GEMM_NR ? 0xffff : (1u << cols) - 1);
    for (int r = 0; r < rows; ++r) {
        float* out = c + static_cast<size_t>(r) * ldc;
        __m512 value = acc[r];
        if (accumulate)
            value = _mm512_add_ps(value, _mm512_maskz_loadu_ps(mask, out));
        _mm512_mask_storeu_ps(out, mask, value);
    }
}

__attribute__((target("avx512f"))) void gemm_micro_packed_avx512(
    float const* a, float const* panel, size_t kc, float* c, size_t ldc, int rows, int cols, bool accumulate)
{
    constexpr int MR = 12;
    __m512 acc[MR];
    for (auto& v : acc)
        v = _mm512_setzero_ps();
    for (size_t k = 0; k < kc; ++k) {
        __m512 b = _mm512_loadu_ps(panel + k * GEMM_NR);
        float const* column = a + k * MR;
#pragma GCC unroll 12
        for (int r = 0; r < MR; ++r)
            acc[r] = _mm512_fmadd_ps(_mm512_set1_ps(column[r]), b, acc[r]);
    }
    auto mask = static_cast<__mmask16>(cols >= GEMM_NR ? 0xffff : (1u << cols) - 1);
    for (int r = 0; r < rows; ++r) {
        float* out = c + static_cast<size_t>(r) * ldc;
        __m512 value = acc[r];
        if (accumulate)
            value = _mm512_add_ps(value, _mm512_maskz_loadu_ps(mask, out));
        _mm512_mask_storeu_ps(out, mask, value);
    }
}

}
