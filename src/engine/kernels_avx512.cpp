// The GEMM tiles in AVX-512 registers: twelve rows of sixteen accumulators for A as it
// lies, eight rows of one or two panels for packed A. Compiled for the baseline like the
// rest; selected only after the CPU check in avx512().
#include "engine/kernels.hpp"

#include <immintrin.h>

#include <algorithm>

namespace tessaryn::engine::kernels {

namespace {

    // Writes (or adds) the tile's first `rows` rows and `cols` columns to C.
    template<int PANELS>
    __attribute__((target("avx512f"))) inline void store_tile(
        __m512 const (*acc)[PANELS], float* c, size_t ldc, int rows, int cols, bool accumulate)
    {
        __mmask16 mask[PANELS];
        for (int p = 0; p < PANELS; ++p) {
            int in_panel = std::clamp(cols - p * GEMM_NR, 0, GEMM_NR);
            mask[p] = static_cast<__mmask16>(in_panel == GEMM_NR ? 0xffff : (1u << in_panel) - 1);
        }
        for (int r = 0; r < rows; ++r) {
            for (int p = 0; p < PANELS; ++p) {
                float* out = c + static_cast<size_t>(r) * ldc + static_cast<size_t>(p) * GEMM_NR;
                __m512 value = acc[r][p];
                if (accumulate)
                    value = _mm512_add_ps(value, _mm512_maskz_loadu_ps(mask[p], out));
                _mm512_mask_storeu_ps(out, mask[p], value);
            }
        }
    }

    // Twelve rows of A as it lies against one or two panels; with two, 24 accumulators.
    template<int PANELS>
    __attribute__((target("avx512f"))) inline void tile(float const* a, size_t lda, float const* panel,
        size_t panel_stride, size_t kc, float* c, size_t ldc, int rows, int cols, bool accumulate)
    {
        constexpr int MR = 12;
        float const* row[MR];
        for (int r = 0; r < MR; ++r)
            row[r] = a + static_cast<size_t>(std::min(r, rows - 1)) * lda;
        __m512 acc[MR][PANELS];
        for (auto& line : acc)
            for (auto& v : line)
                v = _mm512_setzero_ps();
        for (size_t k = 0; k < kc; ++k) {
            __m512 b[PANELS];
            for (int p = 0; p < PANELS; ++p)
                b[p] = _mm512_loadu_ps(panel + static_cast<size_t>(p) * panel_stride + k * GEMM_NR);
#pragma GCC unroll 12
            for (int r = 0; r < MR; ++r) {
                __m512 v = _mm512_set1_ps(row[r][k]);
                for (int p = 0; p < PANELS; ++p)
                    acc[r][p] = _mm512_fmadd_ps(v, b[p], acc[r][p]);
            }
        }
        store_tile<PANELS>(acc, c, ldc, rows, cols, accumulate);
    }

}

__attribute__((target("avx512f"))) void gemm_micro_avx512(float const* a, size_t lda, float const* panel, size_t kc,
    float* c, size_t ldc, int rows, int cols, bool accumulate)
{
    tile<1>(a, lda, panel, 0, kc, c, ldc, rows, cols, accumulate);
}

__attribute__((target("avx512f"))) void gemm_micro_pair_avx512(float const* a, size_t lda, float const* panel,
    size_t panel_stride, size_t kc, float* c, size_t ldc, int rows, int cols, bool accumulate)
{
    tile<2>(a, lda, panel, panel_stride, kc, c, ldc, rows, cols, accumulate);
}

namespace {

    // Eight rows of one or two panels: with two, each broadcast of A feeds two products,
    // and the sixteen accumulators keep both FMA units busy where twelve rows of one
    // panel waited on the loads.
    template<int PANELS>
    __attribute__((target("avx512f"))) inline void packed_tile(float const* a, float const* panel, size_t panel_stride,
        size_t kc, float* c, size_t ldc, int rows, int cols, bool accumulate)
    {
        constexpr int MR = PACKED_ROWS_AVX512;
        __m512 acc[MR][PANELS];
        for (auto& row : acc)
            for (auto& v : row)
                v = _mm512_setzero_ps();
        for (size_t k = 0; k < kc; ++k) {
            __m512 b[PANELS];
            for (int p = 0; p < PANELS; ++p)
                b[p] = _mm512_loadu_ps(panel + static_cast<size_t>(p) * panel_stride + k * GEMM_NR);
            float const* column = a + k * MR;
#pragma GCC unroll 8
            for (int r = 0; r < MR; ++r) {
                __m512 v = _mm512_set1_ps(column[r]);
                for (int p = 0; p < PANELS; ++p)
                    acc[r][p] = _mm512_fmadd_ps(v, b[p], acc[r][p]);
            }
        }
        store_tile<PANELS>(acc, c, ldc, rows, cols, accumulate);
    }

}

__attribute__((target("avx512f"))) void gemm_micro_packed_avx512(
    float const* a, float const* panel, size_t kc, float* c, size_t ldc, int rows, int cols, bool accumulate)
{
    packed_tile<1>(a, panel, 0, kc, c, ldc, rows, cols, accumulate);
}

__attribute__((target("avx512f"))) void gemm_micro_packed_pair_avx512(float const* a, float const* panel,
    size_t panel_stride, size_t kc, float* c, size_t ldc, int rows, int cols, bool accumulate)
{
    packed_tile<2>(a, panel, panel_stride, kc, c, ldc, rows, cols, accumulate);
}

}
