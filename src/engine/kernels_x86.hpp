#pragma once

// Helpers the AVX2 and AVX-512 kernels share. Each carries its own target attribute, as
// the kernels do, so including this header asks nothing of the baseline.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#define TESSARYN_AVX2 __attribute__((target("avx2,fma,f16c")))
#define TESSARYN_AVX512 __attribute__((target("avx512f,avx2,fma,f16c")))

namespace tessaryn::engine::kernels::x86 {

// How far ahead of its reads an f16 dot product asks for the weights. A decoder step
// streams each weight once, and one core's own requests do not keep enough of them in
// flight to use the memory's bandwidth; a prefetch per cache line, 128 lines ahead, does
// (a step on one thread took 3.0 ms against 4.5 ms at 32 lines ahead).
constexpr size_t PREFETCH_BYTES = 8192;

TESSARYN_AVX2 inline float horizontal_sum(__m256 v)
{
    __m128 low = _mm256_castps256_ps128(v);
    __m128 high = _mm256_extractf128_ps(v, 1);
    low = _mm_add_ps(low, high);
    low = _mm_add_ps(low, _mm_movehl_ps(low, low));
    low = _mm_add_ss(low, _mm_movehdup_ps(low));
    return _mm_cvtss_f32(low);
}

// The halves of two vectors added: the first step of horizontal_sum for both.
TESSARYN_AVX2 inline __m256 add_halves(__m256 a, __m256 b)
{
    return _mm256_add_ps(_mm256_permute2f128_ps(a, b, 0x20), _mm256_permute2f128_ps(a, b, 0x31));
}

// horizontal_sum of eight vectors at once, the same pairs added in the same order: the
// four halves, then lanes two apart, then neighbours. Lane r holds t[r]'s sum.
TESSARYN_AVX2 inline __m256 horizontal_sums8(__m256 const (&t)[8])
{
    // Paired this way, the shuffles below leave the sums in row order.
    __m256 u0 = add_halves(t[0], t[4]);
    __m256 u1 = add_halves(t[1], t[5]);
    __m256 u2 = add_halves(t[2], t[6]);
    __m256 u3 = add_halves(t[3], t[7]);
    __m256 w0 = _mm256_add_ps(_mm256_shuffle_ps(u0, u1, 0x44), _mm256_shuffle_ps(u0, u1, 0xee));
    __m256 w1 = _mm256_add_ps(_mm256_shuffle_ps(u2, u3, 0x44), _mm256_shuffle_ps(u2, u3, 0xee));
    return _mm256_add_ps(_mm256_shuffle_ps(w0, w1, 0x88), _mm256_shuffle_ps(w0, w1, 0xdd));
}

TESSARYN_AVX2 inline __m256 load_half8(uint16_t const* p)
{
    return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p)));
}

// r[i][j] becomes r[j][i]: pairs, then quadruples within each 128-bit lane, then the
// lanes themselves. Written out step by step: as loops over arrays, GCC kept every
// step's vectors on the stack.
TESSARYN_AVX2 inline void transpose8(__m256 (&r)[8])
{
    __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
    __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
    __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
    __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
    __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44);
    __m256 u1 = _mm256_shuffle_ps(t0, t2, 0xee);
    __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44);
    __m256 u3 = _mm256_shuffle_ps(t1, t3, 0xee);
    __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44);
    __m256 u5 = _mm256_shuffle_ps(t4, t6, 0xee);
    __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44);
    __m256 u7 = _mm256_shuffle_ps(t5, t7, 0xee);
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// Up to MR (6 or 8) rows of A as the packed tiles read them, dst[kk * MR + r], the missing
// rows repeating the last: eight values of k at a time, the rows (and zeros for six)
// transposed as eight registers.
template<int MR> TESSARYN_AVX2 inline void pack_rows_of_a(float const* a, size_t lda, int rows, size_t kc, float* dst)
{
    static_assert(MR == 6 || MR == 8);
    float const* row[MR];
    for (int r = 0; r < MR; ++r)
        row[r] = a + static_cast<size_t>(r < rows ? r : rows - 1) * lda;
    size_t kk = 0;
    for (; kk + 8 <= kc; kk += 8) {
        __m256 v[8];
#pragma GCC unroll 8
        for (int r = 0; r < MR; ++r)
            v[r] = _mm256_loadu_ps(row[r] + kk);
        for (int r = MR; r < 8; ++r)
            v[r] = _mm256_setzero_ps();
        transpose8(v);
        float* out = dst + kk * MR;
        if constexpr (MR == 8) {
#pragma GCC unroll 8
            for (int c = 0; c < 8; ++c)
                _mm256_storeu_ps(out + c * MR, v[c]);
        } else {
            // Eight floats a column, the next column's store overwriting the two idle
            // ones; the last column stores its six alone, so nothing is written past kc.
#pragma GCC unroll 7
            for (int c = 0; c < 7; ++c)
                _mm256_storeu_ps(out + c * MR, v[c]);
            _mm_storeu_ps(out + 7 * MR, _mm256_castps256_ps128(v[7]));
            _mm_storel_pi(reinterpret_cast<__m64*>(out + 7 * MR + 4), _mm256_extractf128_ps(v[7], 1));
        }
    }
    for (; kk < kc; ++kk)
        for (int r = 0; r < MR; ++r)
            dst[kk * MR + static_cast<size_t>(r)] = row[r][kk];
}

// exp() to about 2 ulp over the float range (Cephes polynomial). The AVX-512 version
// does the same operations lane by lane, so both give the same bits.
TESSARYN_AVX2 inline __m256 exp8(__m256 x)
{
    x = _mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(-87.3f)), _mm256_set1_ps(88.3f));
    __m256 fx = _mm256_floor_ps(_mm256_fmadd_ps(x, _mm256_set1_ps(1.44269504088896341f), _mm256_set1_ps(0.5f)));
    x = _mm256_fnmadd_ps(fx, _mm256_set1_ps(0.693359375f), x);
    x = _mm256_fnmadd_ps(fx, _mm256_set1_ps(-2.12194440e-4f), x);
    __m256 y = _mm256_set1_ps(1.9875691500e-4f);
    y = _mm256_fmadd_ps(y, x, _mm256_set1_ps(1.3981999507e-3f));
    y = _mm256_fmadd_ps(y, x, _mm256_set1_ps(8.3334519073e-3f));
    y = _mm256_fmadd_ps(y, x, _mm256_set1_ps(4.1665795894e-2f));
    y = _mm256_fmadd_ps(y, x, _mm256_set1_ps(1.6666665459e-1f));
    y = _mm256_fmadd_ps(y, x, _mm256_set1_ps(5.0000001201e-1f));
    y = _mm256_fmadd_ps(y, _mm256_mul_ps(x, x), _mm256_add_ps(x, _mm256_set1_ps(1.0f)));
    __m256i exponent = _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvttps_epi32(fx), _mm256_set1_epi32(127)), 23);
    return _mm256_mul_ps(y, _mm256_castsi256_ps(exponent));
}

TESSARYN_AVX512 inline __m512 exp16(__m512 x)
{
    x = _mm512_min_ps(_mm512_max_ps(x, _mm512_set1_ps(-87.3f)), _mm512_set1_ps(88.3f));
    __m512 fx = _mm512_roundscale_ps(_mm512_fmadd_ps(x, _mm512_set1_ps(1.44269504088896341f), _mm512_set1_ps(0.5f)),
        _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    x = _mm512_fnmadd_ps(fx, _mm512_set1_ps(0.693359375f), x);
    x = _mm512_fnmadd_ps(fx, _mm512_set1_ps(-2.12194440e-4f), x);
    __m512 y = _mm512_set1_ps(1.9875691500e-4f);
    y = _mm512_fmadd_ps(y, x, _mm512_set1_ps(1.3981999507e-3f));
    y = _mm512_fmadd_ps(y, x, _mm512_set1_ps(8.3334519073e-3f));
    y = _mm512_fmadd_ps(y, x, _mm512_set1_ps(4.1665795894e-2f));
    y = _mm512_fmadd_ps(y, x, _mm512_set1_ps(1.6666665459e-1f));
    y = _mm512_fmadd_ps(y, x, _mm512_set1_ps(5.0000001201e-1f));
    y = _mm512_fmadd_ps(y, _mm512_mul_ps(x, x), _mm512_add_ps(x, _mm512_set1_ps(1.0f)));
    // y * 2^fx in one instruction: fx lies in [-126, 127] after the clamp, so the power
    // of two is a normal float and the product rounds as exp8's multiplication does.
    return _mm512_scalef_ps(y, fx);
}

}
