// The kernels that gain from AVX-512 registers: the GEMM tiles (twelve rows of sixteen
// accumulators for A as it lies, eight rows of one or two panels for packed A), the
// packing for them, and the softmax's and GELU's element-wise loops. Compiled for the
// baseline like the rest; selected only after the CPU check in avx512().

// GCC 12's AVX-512 intrinsics start many results from a self-initialised vector, which
// -Wall reports as uninitialised wherever they are inlined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "engine/half.hpp"
#include "engine/kernels.hpp"
#include "engine/kernels_x86.hpp"

#include <algorithm>

namespace tessaryn::engine::kernels {

namespace {

    // Writes (or adds) the tile's first `rows` rows and `cols` columns to C.
    template<int PANELS>
    TESSARYN_AVX512 inline void store_tile(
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
    TESSARYN_AVX512 inline void tile(float const* a, size_t lda, float const* panel, size_t panel_stride, size_t kc,
        float* c, size_t ldc, int rows, int cols, bool accumulate)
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

    TESSARYN_AVX512 void gemm_micro(float const* a, size_t lda, float const* panel, size_t kc, float* c, size_t ldc,
        int rows, int cols, bool accumulate)
    {
        tile<1>(a, lda, panel, 0, kc, c, ldc, rows, cols, accumulate);
    }

    TESSARYN_AVX512 void gemm_micro_pair(float const* a, size_t lda, float const* panel, size_t panel_stride, size_t kc,
        float* c, size_t ldc, int rows, int cols, bool accumulate)
    {
        tile<2>(a, lda, panel, panel_stride, kc, c, ldc, rows, cols, accumulate);
    }

    // Eight rows of one or two panels: with two, each broadcast of A feeds two products,
    // and the sixteen accumulators keep both FMA units busy where twelve rows of one
    // panel waited on the loads.
    template<int PANELS>
    TESSARYN_AVX512 inline void packed_tile(float const* a, float const* panel, size_t panel_stride, size_t kc,
        float* c, size_t ldc, int rows, int cols, bool accumulate)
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

    TESSARYN_AVX512 void gemm_micro_packed(
        float const* a, float const* panel, size_t kc, float* c, size_t ldc, int rows, int cols, bool accumulate)
    {
        packed_tile<1>(a, panel, 0, kc, c, ldc, rows, cols, accumulate);
    }

    TESSARYN_AVX512 void gemm_micro_packed_pair(float const* a, float const* panel, size_t panel_stride, size_t kc,
        float* c, size_t ldc, int rows, int cols, bool accumulate)
    {
        packed_tile<2>(a, panel, panel_stride, kc, c, ldc, rows, cols, accumulate);
    }

    // r[i][j] becomes r[j][i]: pairs, then quadruples within each 128-bit lane, then the
    // lanes themselves.
    TESSARYN_AVX512 void transpose16(__m512 (&r)[16])
    {
        __m512 t[16];
        for (int i = 0; i < 16; i += 2) {
            t[i] = _mm512_unpacklo_ps(r[i], r[i + 1]);
            t[i + 1] = _mm512_unpackhi_ps(r[i], r[i + 1]);
        }
        __m512 u[16];
        for (int i = 0; i < 16; i += 4) {
            for (int h = 0; h < 2; ++h) {
                __m512d a = _mm512_castps_pd(t[i + h]);
                __m512d b = _mm512_castps_pd(t[i + h + 2]);
                u[i + 2 * h] = _mm512_castpd_ps(_mm512_unpacklo_pd(a, b));
                u[i + 2 * h + 1] = _mm512_castpd_ps(_mm512_unpackhi_pd(a, b));
            }
        }
        // u[4g + c] holds, in lane L, rows 4g..4g+3 of column 4L + c.
        for (int c = 0; c < 4; ++c) {
            __m512 v0 = _mm512_shuffle_f32x4(u[c], u[4 + c], 0x44);
            __m512 v1 = _mm512_shuffle_f32x4(u[c], u[4 + c], 0xee);
            __m512 v2 = _mm512_shuffle_f32x4(u[8 + c], u[12 + c], 0x44);
            __m512 v3 = _mm512_shuffle_f32x4(u[8 + c], u[12 + c], 0xee);
            r[c] = _mm512_shuffle_f32x4(v0, v2, 0x88);
            r[4 + c] = _mm512_shuffle_f32x4(v0, v2, 0xdd);
            r[8 + c] = _mm512_shuffle_f32x4(v1, v3, 0x88);
            r[12 + c] = _mm512_shuffle_f32x4(v1, v3, 0xdd);
        }
    }

    TESSARYN_AVX512 __m512 load16(float const* p)
    {
        return _mm512_loadu_ps(p);
    }
    TESSARYN_AVX512 __m512 load16(uint16_t const* p)
    {
        return _mm512_cvtph_ps(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(p)));
    }
    float load1(float const* p)
    {
        return *p;
    }
    float load1(uint16_t const* p)
    {
        return half_to_float(load_half(p));
    }

    // Sixteen values of k at a time: sixteen row loads, one transpose, sixteen stores.
    template<typename T>
    TESSARYN_AVX512 void pack_panel(T const* rows, size_t ld, size_t n_rows, size_t k, float* panel)
    {
        size_t kk = 0;
        for (; kk + 16 <= k; kk += 16) {
            __m512 r[16];
            for (size_t j = 0; j < 16; ++j)
                r[j] = j < n_rows ? load16(rows + j * ld + kk) : _mm512_setzero_ps();
            transpose16(r);
            for (size_t c = 0; c < 16; ++c)
                _mm512_storeu_ps(panel + (kk + c) * GEMM_NR, r[c]);
        }
        for (; kk < k; ++kk)
            for (size_t j = 0; j < static_cast<size_t>(GEMM_NR); ++j)
                panel[kk * GEMM_NR + j] = j < n_rows ? load1(rows + j * ld + kk) : 0.0f;
    }

    TESSARYN_AVX512 void pack_panel_f32(float const* rows, size_t ld, size_t n_rows, size_t k, float* panel)
    {
        pack_panel(rows, ld, n_rows, k, panel);
    }

    TESSARYN_AVX512 void pack_panel_f16(uint16_t const* rows, size_t ld, size_t n_rows, size_t k, float* panel)
    {
        pack_panel(rows, ld, n_rows, k, panel);
    }

    TESSARYN_AVX512 void pack_a(float const* a, size_t lda, int rows, size_t kc, float* dst)
    {
        x86::pack_rows_of_a<PACKED_ROWS_AVX512>(a, lda, rows, kc, dst);
    }

    TESSARYN_AVX512 __m256 high_half(__m512 v)
    {
        return _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1));
    }

    // The four eight-lane chains of the AVX2 dot_f16, as two sixteen-lane ones, then its
    // eight-value steps on the first chain, folded as that kernel folds them: all but the
    // last n % 8 values, which the caller adds one by one.
    TESSARYN_AVX512 __m256 dot_chains(uint16_t const* a, float const* b, size_t n)
    {
        __m512 s01 = _mm512_setzero_ps();
        __m512 s23 = _mm512_setzero_ps();
        size_t i = 0;
        for (; i + 32 <= n; i += 32) {
            _mm_prefetch(reinterpret_cast<char const*>(a + i) + x86::PREFETCH_BYTES, _MM_HINT_T0);
            s01 = _mm512_fmadd_ps(load16(a + i), _mm512_loadu_ps(b + i), s01);
            s23 = _mm512_fmadd_ps(load16(a + i + 16), _mm512_loadu_ps(b + i + 16), s23);
        }
        __m256 s0 = _mm512_castps512_ps256(s01);
        for (; i + 8 <= n; i += 8)
            s0 = _mm256_fmadd_ps(x86::load_half8(a + i), _mm256_loadu_ps(b + i), s0);
        return _mm256_add_ps(
            _mm256_add_ps(s0, high_half(s01)), _mm256_add_ps(_mm512_castps512_ps256(s23), high_half(s23)));
    }

    // Rows of 32 values or more eight at a time, shorter ones one by one; each value as
    // dot_f16 gives it, its last n % 8 products added one by one in the same order.
    TESSARYN_AVX512 void dot_f16_rows(
        uint16_t const* a, size_t stride, float const* b, size_t n, size_t rows, float* out)
    {
        size_t r = 0;
        if (n >= 32) {
            size_t whole = n / 8 * 8;
            for (; r + 8 <= rows; r += 8) {
                __m256 t[8];
                for (size_t j = 0; j < 8; ++j)
                    t[j] = dot_chains(a + (r + j) * stride, b, n);
                _mm256_storeu_ps(out + r, x86::horizontal_sums8(t));
                for (size_t j = 0; j < 8; ++j) {
                    uint16_t const* row = a + (r + j) * stride;
                    for (size_t i = whole; i < n; ++i)
                        out[r + j] += _cvtsh_ss(load_half(row + i)) * b[i];
                }
            }
        }
        for (; r < rows; ++r)
            out[r] = avx2()->dot_f16(a + r * stride, b, n);
    }

    // Finite scores only reach it, so the order of the comparisons cannot change the value.
    TESSARYN_AVX512 float max_of(float const* x, size_t n)
    {
        if (n < 16)
            return avx2()->max_of(x, n);
        __m512 m = _mm512_loadu_ps(x);
        size_t i = 16;
        for (; i + 16 <= n; i += 16)
            m = _mm512_max_ps(m, _mm512_loadu_ps(x + i));
        float best = _mm512_reduce_max_ps(m);
        for (; i < n; ++i)
            best = std::max(best, x[i]);
        return best;
    }

    // Sixteen exponentials at a time, summed eight lanes at a time in the order of the AVX2
    // kernel (each half of a vector in turn), so the sum is the same to the bit.
    TESSARYN_AVX512 float exp_sum(float* x, size_t n, float max)
    {
        __m512 m = _mm512_set1_ps(max);
        __m256 sum = _mm256_setzero_ps();
        size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            __m512 e = x86::exp16(_mm512_sub_ps(_mm512_loadu_ps(x + i), m));
            _mm512_storeu_ps(x + i, e);
            sum = _mm256_add_ps(sum, _mm512_castps512_ps256(e));
            sum = _mm256_add_ps(sum, high_half(e));
        }
        if (i + 8 <= n) {
            __m256 e = _mm512_castps512_ps256(
                x86::exp16(_mm512_castps256_ps512(_mm256_sub_ps(_mm256_loadu_ps(x + i), _mm512_castps512_ps256(m)))));
            _mm256_storeu_ps(x + i, e);
            sum = _mm256_add_ps(sum, e);
            i += 8;
        }
        float total = x86::horizontal_sum(sum);
        if (i < n) {
            alignas(64) float rest[16];
            for (size_t j = 0; j < 16; ++j)
                rest[j] = i + j < n ? x[i + j] - max : -100.0f;
            _mm512_store_ps(rest, x86::exp16(_mm512_load_ps(rest)));
            for (size_t j = 0; i + j < n; ++j) {
                x[i + j] = rest[j];
                total += rest[j];
            }
        }
        return total;
    }

    // The f16 rounding and a gather from the table, sixteen at a time.
    TESSARYN_AVX512 void gelu_lookup(float* x, size_t n, float const* table)
    {
        __m512 low = _mm512_set1_ps(-10.0f);
        __m512 high = _mm512_set1_ps(10.0f);
        size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            __m512 v = _mm512_loadu_ps(x + i);
            __m512i index = _mm512_cvtepu16_epi32(_mm512_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT));
            __m512 result = _mm512_i32gather_ps(index, table, 4);
            result = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, high, _CMP_GE_OQ), result, v);
            result = _mm512_maskz_mov_ps(static_cast<__mmask16>(~_mm512_cmp_ps_mask(v, low, _CMP_LE_OQ)), result);
            _mm512_storeu_ps(x + i, result);
        }
        if (i < n)
            avx2()->gelu_lookup(x + i, n - i, table);
    }

}

Table const* avx512()
{
    static bool const supported = avx2() && __builtin_cpu_supports("avx512f");
    static Table const table = [] {
        Table t = avx2() ? *avx2() : portable();
        t.dot_f16_rows = dot_f16_rows;
        t.pack_panel_f32 = pack_panel_f32;
        t.pack_panel_f16 = pack_panel_f16;
        t.pack_a = pack_a;
        t.gemm_micro = gemm_micro;
        t.gemm_micro_pair = gemm_micro_pair;
        t.gemm_micro_packed = gemm_micro_packed;
        t.gemm_micro_packed_pair = gemm_micro_packed_pair;
        t.max_of = max_of;
        t.exp_sum = exp_sum;
        t.gelu_lookup = gelu_lookup;
        t.name = "avx512";
        t.gemm_rows = 12;
        t.gemm_packed_rows = PACKED_ROWS_AVX512;
        return t;
    }();
    return supported ? &table : nullptr;
}

}
