// Vectorised kernels. Every function carries its own target attribute, so this file is
// compiled for the baseline like the rest and only runs after the CPU check in avx2().
#include "engine/half.hpp"
#include "engine/kernels.hpp"
#include "engine/kernels_x86.hpp"

#include <algorithm>
#include <cstring>

namespace tessaryn::engine::kernels {

namespace {

    using x86::exp8;
    using x86::horizontal_sum;
    using x86::load_half8;

    TESSARYN_AVX2 float dot_f32(float const* a, float const* b, size_t n)
    {
        __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps(), s2 = _mm256_setzero_ps(), s3 = _mm256_setzero_ps();
        size_t i = 0;
        for (; i + 32 <= n; i += 32) {
            s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), s0);
            s1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), s1);
            s2 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 16), _mm256_loadu_ps(b + i + 16), s2);
            s3 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 24), _mm256_loadu_ps(b + i + 24), s3);
        }
        for (; i + 8 <= n; i += 8)
            s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), s0);
        float sum = horizontal_sum(_mm256_add_ps(_mm256_add_ps(s0, s1), _mm256_add_ps(s2, s3)));
        for (; i < n; ++i)
            sum += a[i] * b[i];
        return sum;
    }

    using x86::PREFETCH_BYTES;

    // The four eight-lane chains of a row's product, then eight-value steps on the first,
    // folded to one vector: all but the last n % 8 values, which add_tail adds.
    TESSARYN_AVX2 inline __m256 dot_chains(uint16_t const* a, float const* b, size_t n)
    {
        __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps(), s2 = _mm256_setzero_ps(), s3 = _mm256_setzero_ps();
        size_t i = 0;
        for (; i + 32 <= n; i += 32) {
            _mm_prefetch(reinterpret_cast<char const*>(a + i) + PREFETCH_BYTES, _MM_HINT_T0);
            s0 = _mm256_fmadd_ps(load_half8(a + i), _mm256_loadu_ps(b + i), s0);
            s1 = _mm256_fmadd_ps(load_half8(a + i + 8), _mm256_loadu_ps(b + i + 8), s1);
            s2 = _mm256_fmadd_ps(load_half8(a + i + 16), _mm256_loadu_ps(b + i + 16), s2);
            s3 = _mm256_fmadd_ps(load_half8(a + i + 24), _mm256_loadu_ps(b + i + 24), s3);
        }
        for (; i + 8 <= n; i += 8)
            s0 = _mm256_fmadd_ps(load_half8(a + i), _mm256_loadu_ps(b + i), s0);
        return _mm256_add_ps(_mm256_add_ps(s0, s1), _mm256_add_ps(s2, s3));
    }

    // The last n % 8 products, added to the chains' sum one by one.
    TESSARYN_AVX2 inline float add_tail(float sum, uint16_t const* a, float const* b, size_t n)
    {
        for (size_t i = n / 8 * 8; i < n; ++i)
            sum += _cvtsh_ss(load_half(a + i)) * b[i];
        return sum;
    }

    TESSARYN_AVX2 float dot_f16(uint16_t const* a, float const* b, size_t n)
    {
        return add_tail(horizontal_sum(dot_chains(a, b, n)), a, b, n);
    }

    // Eight rows at a time: their chains overlap and one set of shuffles sums all eight.
    // A head's 1500 cross-attention keys of 64 values took 8.7 us from the cache, against
    // 12.6 us a row at a time.
    TESSARYN_AVX2 void dot_f16_rows(uint16_t const* a, size_t stride, float const* b, size_t n, size_t rows, float* out)
    {
        size_t r = 0;
        for (; r + 8 <= rows; r += 8) {
            uint16_t const* first = a + r * stride;
            __m256 t[8];
#pragma GCC unroll 8
            for (size_t j = 0; j < 8; ++j)
                t[j] = dot_chains(first + j * stride, b, n);
            _mm256_storeu_ps(out + r, x86::horizontal_sums8(t));
            if (n % 8 != 0)
                for (size_t j = 0; j < 8; ++j)
                    out[r + j] = add_tail(out[r + j], first + j * stride, b, n);
        }
        for (; r < rows; ++r)
            out[r] = dot_f16(a + r * stride, b, n);
    }

    TESSARYN_AVX2 void half_to_float_row(uint16_t const* src, float* dst, size_t n)
    {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps(dst + i, load_half8(src + i));
        for (; i < n; ++i)
            dst[i] = _cvtsh_ss(load_half(src + i));
    }

    TESSARYN_AVX2 void float_to_half_row(float const* src, uint16_t* dst, size_t n)
    {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                _mm256_cvtps_ph(_mm256_loadu_ps(src + i), _MM_FROUND_TO_NEAREST_INT));
        for (; i < n; ++i)
            dst[i] = _cvtss_sh(src[i], _MM_FROUND_TO_NEAREST_INT);
    }

    TESSARYN_AVX2 __m256 load8(float const* p)
    {
        return _mm256_loadu_ps(p);
    }
    TESSARYN_AVX2 __m256 load8(uint16_t const* p)
    {
        return load_half8(p);
    }
    float load1(float const* p)
    {
        return *p;
    }
    TESSARYN_AVX2 float load1(uint16_t const* p)
    {
        return _cvtsh_ss(load_half(p));
    }

    // Eight columns of a panel (from `panel` on) from eight rows, eight values of k at a
    // time; rows past n_rows are zero.
    template<typename T>
    TESSARYN_AVX2 void pack_eight_rows(T const* rows, size_t ld, size_t n_rows, size_t k, float* panel)
    {
        size_t kk = 0;
        if (n_rows == 8) {
            // Unrolled, so that the eight vectors stay in registers through the transpose.
            for (; kk + 8 <= k; kk += 8) {
                __m256 r[8];
#pragma GCC unroll 8
                for (size_t j = 0; j < 8; ++j)
                    r[j] = load8(rows + j * ld + kk);
                x86::transpose8(r);
#pragma GCC unroll 8
                for (size_t c = 0; c < 8; ++c)
                    _mm256_storeu_ps(panel + (kk + c) * GEMM_NR, r[c]);
            }
        }
        // The last panel of a weight: its rows past n_rows are zero.
        for (; kk + 8 <= k; kk += 8) {
            __m256 r[8];
            for (size_t j = 0; j < 8; ++j)
                r[j] = j < n_rows ? load8(rows + j * ld + kk) : _mm256_setzero_ps();
            x86::transpose8(r);
            for (size_t c = 0; c < 8; ++c)
                _mm256_storeu_ps(panel + (kk + c) * GEMM_NR, r[c]);
        }
        for (; kk < k; ++kk)
            for (size_t j = 0; j < 8; ++j)
                panel[kk * GEMM_NR + j] = j < n_rows ? load1(rows + j * ld + kk) : 0.0f;
    }

    template<typename T> TESSARYN_AVX2 void pack_panel(T const* rows, size_t ld, size_t n_rows, size_t k, float* panel)
    {
        pack_eight_rows(rows, ld, std::min<size_t>(n_rows, 8), k, panel);
        pack_eight_rows(n_rows > 8 ? rows + 8 * ld : rows, ld, n_rows > 8 ? n_rows - 8 : 0, k, panel + 8);
    }

    TESSARYN_AVX2 void pack_panel_f32(float const* rows, size_t ld, size_t n_rows, size_t k, float* panel)
    {
        pack_panel(rows, ld, n_rows, k, panel);
    }

    TESSARYN_AVX2 void pack_panel_f16(uint16_t const* rows, size_t ld, size_t n_rows, size_t k, float* panel)
    {
        pack_panel(rows, ld, n_rows, k, panel);
    }

    // The tile's first `rows` rows and `cols` columns into C: out = sum, or out + sum.
    // A partial tile goes value by value: masked vector stores cost tens of cycles on
    // some CPUs (AMD's Zen), more than a key tile's whole product took.
    TESSARYN_AVX2 void store_tile6(
        float const (&tile)[6][GEMM_NR], float* c, size_t ldc, int rows, int cols, bool accumulate)
    {
        if (cols == GEMM_NR) {
            for (int r = 0; r < rows; ++r) {
                float* out = c + static_cast<size_t>(r) * ldc;
                __m256 s0 = _mm256_load_ps(tile[r]);
                __m256 s1 = _mm256_load_ps(tile[r] + 8);
                if (accumulate) {
                    s0 = _mm256_add_ps(s0, _mm256_loadu_ps(out));
                    s1 = _mm256_add_ps(s1, _mm256_loadu_ps(out + 8));
                }
                _mm256_storeu_ps(out, s0);
                _mm256_storeu_ps(out + 8, s1);
            }
            return;
        }
        for (int r = 0; r < rows; ++r) {
            float* out = c + static_cast<size_t>(r) * ldc;
            for (int j = 0; j < cols; ++j)
                out[j] = accumulate ? out[j] + tile[r][j] : tile[r][j];
        }
    }

    // The 6 x 16 register tile: twelve accumulators, two panel vectors, one broadcast;
    // row r's value of k is at row[r][k * k_stride]. The accumulators are named, not an
    // array: GCC kept an array of them on the stack, storing all twelve at every step of k.
    TESSARYN_AVX2 inline void tile6(float const* const (&row)[6], size_t k_stride, float const* panel, size_t kc,
        float* c, size_t ldc, int rows, int cols, bool accumulate)
    {
        float const* a0 = row[0];
        float const* a1 = row[1];
        float const* a2 = row[2];
        float const* a3 = row[3];
        float const* a4 = row[4];
        float const* a5 = row[5];
        __m256 c00 = _mm256_setzero_ps(), c01 = _mm256_setzero_ps(), c10 = _mm256_setzero_ps(),
               c11 = _mm256_setzero_ps();
        __m256 c20 = _mm256_setzero_ps(), c21 = _mm256_setzero_ps(), c30 = _mm256_setzero_ps(),
               c31 = _mm256_setzero_ps();
        __m256 c40 = _mm256_setzero_ps(), c41 = _mm256_setzero_ps(), c50 = _mm256_setzero_ps(),
               c51 = _mm256_setzero_ps();
        for (size_t k = 0; k < kc; ++k) {
            __m256 b0 = _mm256_loadu_ps(panel + k * GEMM_NR);
            __m256 b1 = _mm256_loadu_ps(panel + k * GEMM_NR + 8);
            size_t at = k * k_stride;
            __m256 v = _mm256_broadcast_ss(a0 + at);
            c00 = _mm256_fmadd_ps(v, b0, c00);
            c01 = _mm256_fmadd_ps(v, b1, c01);
            v = _mm256_broadcast_ss(a1 + at);
            c10 = _mm256_fmadd_ps(v, b0, c10);
            c11 = _mm256_fmadd_ps(v, b1, c11);
            v = _mm256_broadcast_ss(a2 + at);
            c20 = _mm256_fmadd_ps(v, b0, c20);
            c21 = _mm256_fmadd_ps(v, b1, c21);
            v = _mm256_broadcast_ss(a3 + at);
            c30 = _mm256_fmadd_ps(v, b0, c30);
            c31 = _mm256_fmadd_ps(v, b1, c31);
            v = _mm256_broadcast_ss(a4 + at);
            c40 = _mm256_fmadd_ps(v, b0, c40);
            c41 = _mm256_fmadd_ps(v, b1, c41);
            v = _mm256_broadcast_ss(a5 + at);
            c50 = _mm256_fmadd_ps(v, b0, c50);
            c51 = _mm256_fmadd_ps(v, b1, c51);
        }
        alignas(32) float tile[6][GEMM_NR];
        _mm256_store_ps(tile[0], c00);
        _mm256_store_ps(tile[0] + 8, c01);
        _mm256_store_ps(tile[1], c10);
        _mm256_store_ps(tile[1] + 8, c11);
        _mm256_store_ps(tile[2], c20);
        _mm256_store_ps(tile[2] + 8, c21);
        _mm256_store_ps(tile[3], c30);
        _mm256_store_ps(tile[3] + 8, c31);
        _mm256_store_ps(tile[4], c40);
        _mm256_store_ps(tile[4] + 8, c41);
        _mm256_store_ps(tile[5], c50);
        _mm256_store_ps(tile[5] + 8, c51);
        store_tile6(tile, c, ldc, rows, cols, accumulate);
    }

    // Rows past `rows` read the last row again; their sums are never stored.
    TESSARYN_AVX2 void gemm_micro(float const* a, size_t lda, float const* panel, size_t kc, float* c, size_t ldc,
        int rows, int cols, bool accumulate)
    {
        float const* const row[6] = { a, a + std::min(1, rows - 1) * lda, a + std::min(2, rows - 1) * lda,
            a + std::min(3, rows - 1) * lda, a + std::min(4, rows - 1) * lda, a + std::min(5, rows - 1) * lda };
        tile6(row, 1, panel, kc, c, ldc, rows, cols, accumulate);
    }

    TESSARYN_AVX2 void gemm_micro_packed(
        float const* a, float const* panel, size_t kc, float* c, size_t ldc, int rows, int cols, bool accumulate)
    {
        float const* const row[6] = { a, a + 1, a + 2, a + 3, a + 4, a + 5 };
        tile6(row, 6, panel, kc, c, ldc, rows, cols, accumulate);
    }

    TESSARYN_AVX2 void pack_a(float const* a, size_t lda, int rows, size_t kc, float* dst)
    {
        x86::pack_rows_of_a<6>(a, lda, rows, kc, dst);
    }

    // Finite scores only reach it, so the order of the comparisons cannot change the value.
    TESSARYN_AVX2 float max_of(float const* x, size_t n)
    {
        size_t i = 0;
        float best = x[0];
        if (n >= 8) {
            __m256 m = _mm256_loadu_ps(x);
            for (i = 8; i + 8 <= n; i += 8)
                m = _mm256_max_ps(m, _mm256_loadu_ps(x + i));
            __m128 low = _mm_max_ps(_mm256_castps256_ps128(m), _mm256_extractf128_ps(m, 1));
            low = _mm_max_ps(low, _mm_movehl_ps(low, low));
            low = _mm_max_ss(low, _mm_movehdup_ps(low));
            best = _mm_cvtss_f32(low);
        }
        for (; i < n; ++i)
            best = std::max(best, x[i]);
        return best;
    }

    TESSARYN_AVX2 float exp_sum(float* x, size_t n, float max)
    {
        __m256 m = _mm256_set1_ps(max);
        __m256 sum = _mm256_setzero_ps();
        size_t i = 0;
        // Two vectors a step: each exponential is a long chain of dependent operations,
        // and two side by side keep more of the units busy. The sum adds them in order.
        for (; i + 16 <= n; i += 16) {
            __m256 e0 = exp8(_mm256_sub_ps(_mm256_loadu_ps(x + i), m));
            __m256 e1 = exp8(_mm256_sub_ps(_mm256_loadu_ps(x + i + 8), m));
            _mm256_storeu_ps(x + i, e0);
            _mm256_storeu_ps(x + i + 8, e1);
            sum = _mm256_add_ps(_mm256_add_ps(sum, e0), e1);
        }
        for (; i + 8 <= n; i += 8) {
            __m256 e = exp8(_mm256_sub_ps(_mm256_loadu_ps(x + i), m));
            _mm256_storeu_ps(x + i, e);
            sum = _mm256_add_ps(sum, e);
        }
        float total = horizontal_sum(sum);
        if (i < n) {
            alignas(32) float rest[8];
            for (size_t j = 0; j < 8; ++j)
                rest[j] = i + j < n ? x[i + j] - max : -100.0f;
            __m256 e = exp8(_mm256_load_ps(rest));
            _mm256_store_ps(rest, e);
            for (size_t j = 0; i + j < n; ++j) {
                x[i + j] = rest[j];
                total += rest[j];
            }
        }
        return total;
    }

    TESSARYN_AVX2 void axpy(float a, float const* x, float* y, size_t n)
    {
        __m256 va = _mm256_set1_ps(a);
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps(y + i, _mm256_fmadd_ps(va, _mm256_loadu_ps(x + i), _mm256_loadu_ps(y + i)));
        for (; i < n; ++i)
            y[i] += a * x[i];
    }

    // The f16 rounding by F16C and a gather from the table, eight at a time.
    TESSARYN_AVX2 void gelu_lookup(float* x, size_t n, float const* table)
    {
        __m256 low = _mm256_set1_ps(-10.0f);
        __m256 high = _mm256_set1_ps(10.0f);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            __m256 v = _mm256_loadu_ps(x + i);
            __m256i index = _mm256_cvtepu16_epi32(_mm256_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT));
            __m256 looked_up = _mm256_i32gather_ps(table, index, 4);
            __m256 result = _mm256_blendv_ps(looked_up, v, _mm256_cmp_ps(v, high, _CMP_GE_OQ));
            result = _mm256_andnot_ps(_mm256_cmp_ps(v, low, _CMP_LE_OQ), result);
            _mm256_storeu_ps(x + i, result);
        }
        for (; i < n; ++i) {
            if (x[i] <= -10.0f)
                x[i] = 0.0f;
            else if (x[i] < 10.0f)
                x[i] = table[_cvtss_sh(x[i], _MM_FROUND_TO_NEAREST_INT)];
        }
    }

}

Table const* avx2()
{
    static bool const supported
        = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("f16c");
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
        .name = "avx2",
        .gemm_rows = 6,
        .gemm_packed_rows = 6 };
    return supported ? &table : nullptr;
}

}
