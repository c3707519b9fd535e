#pragma once

#include <cstddef>
#include <cstdint>

// The inner loops of the engine. Each has a portable version and, when the CPU has
// AVX2, FMA and F16C (checked once at run time), a vectorised one; the binary itself
// never requires those instructions.
namespace tessaryn::engine::kernels {

// A packed panel holds GEMM_NR consecutive output columns for every k: panel[k * GEMM_NR + j].
inline constexpr int GEMM_NR = 16;
inline constexpr int GEMM_MAX_MR = 12;
// Rows of packed A the AVX-512 tiles take.
inline constexpr int PACKED_ROWS_AVX512 = 8;

struct Table {
    // Sum of a[i] * b[i].
    float (*dot_f32)(float const* a, float const* b, size_t n);
    float (*dot_f16)(uint16_t const* a, float const* b, size_t n);
    // out[r] = dot_f16(a + r * stride, b, n) for r < rows, with the same rounding.
    void (*dot_f16_rows)(uint16_t const* a, size_t stride, float const* b, size_t n, size_t rows, float* out);
    void (*half_to_float_row)(uint16_t const* src, float* dst, size_t n);
    void (*float_to_half_row)(float const* src, uint16_t* dst, size_t n);
    // One GEMM panel from up to GEMM_NR rows of a row-major matrix (row stride ld, k
    // columns): panel[kk * GEMM_NR + j] = rows[j * ld + kk], zero for j >= n_rows.
    void (*pack_panel_f32)(float const* rows, size_t ld, size_t n_rows, size_t k, float* panel);
    void (*pack_panel_f16)(uint16_t const* rows, size_t ld, size_t n_rows, size_t k, float* panel);
    // Up to gemm_packed_rows rows of A (row stride lda, kc columns) as the packed tiles
    // read them: dst[kk * gemm_packed_rows + r]; the missing rows repeat the last one.
    void (*pack_a)(float const* a, size_t lda, int rows, size_t kc, float* dst);
    // C[rows x cols] (+)= A[rows x kc] (row stride lda) * panel[kc x GEMM_NR];
    // rows <= gemm_rows, cols <= GEMM_NR.
    void (*gemm_micro)(float const* a, size_t lda, float const* panel, size_t kc, float* c, size_t ldc, int rows,
        int cols, bool accumulate);
    // gemm_micro over two adjacent panels (the second `panel_stride` floats after the
    // first), each column summed exactly as gemm_micro sums it; cols <= 2 * GEMM_NR.
    // Null where the wider tile does not fit the registers.
    void (*gemm_micro_pair)(float const* a, size_t lda, float const* panel, size_t panel_stride, size_t kc, float* c,
        size_t ldc, int rows, int cols, bool accumulate);
    // The same with A packed by the caller as a[k * gemm_packed_rows + r].
    void (*gemm_micro_packed)(
        float const* a, float const* panel, size_t kc, float* c, size_t ldc, int rows, int cols, bool accumulate);
    // Two adjacent panels at once (the second `panel_stride` floats after the first), each
    // column summed exactly as gemm_micro_packed sums it; cols <= 2 * GEMM_NR. Null where
    // a wider tile does not fit the registers.
    void (*gemm_micro_packed_pair)(float const* a, float const* panel, size_t panel_stride, size_t kc, float* c,
        size_t ldc, int rows, int cols, bool accumulate);
    // The largest of x[0..n), n >= 1 (the value std::max_element finds).
    float (*max_of)(float const* x, size_t n);
    // x[i] = exp(x[i] - max); returns the sum of the new values.
    float (*exp_sum)(float* x, size_t n, float max);
    // y[i] += a * x[i].
    void (*axpy)(float a, float const* x, float* y, size_t n);
    // x[i] = 0 when x[i] <= -10, x[i] when x[i] >= 10, else table[f16 bits of x[i]].
    void (*gelu_lookup)(float* x, size_t n, float const* table);
    char const* name;
    int gemm_rows;
    int gemm_packed_rows;
};

[[nodiscard]] Table const& active();
[[nodiscard]] Table const& portable();
// Null when the CPU lacks the instructions.
[[nodiscard]] Table const* avx2();
// AVX2 plus the GEMM tiles and their packing, the softmax's and GELU's loops and the
// f16 row products in AVX-512 registers, each giving what the AVX2 kernel gives.
[[nodiscard]] Table const* avx512();

}
