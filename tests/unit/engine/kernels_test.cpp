#include "kernel_fixture.hpp"

#include "engine/half.hpp"
#include "engine/kernels.hpp"
#include "engine/ops.hpp"
#include "engine/thread_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace tessaryn::engine::test {
namespace {

    TEST(Kernels, HalfConversionRoundsToNearestEven)
    {
        struct Case {
            float in;
            uint16_t bits;
        };
        for (auto c : { Case { 0.0f, 0x0000 }, Case { -0.0f, 0x8000 }, Case { 1.0f, 0x3c00 }, Case { -2.0f, 0xc000 },
                 Case { 65504.0f, 0x7bff }, Case { 65520.0f, 0x7c00 }, Case { 1e-8f, 0x0000 },
                 Case { 5.9604645e-8f, 0x0001 }, Case { 1.0f + 1.0f / 2048.0f, 0x3c00 },
                 Case { 1.0f + 3.0f / 2048.0f, 0x3c02 }, Case { INFINITY, 0x7c00 } }) {
            EXPECT_EQ(float_to_half(c.in), c.bits) << c.in;
        }
        EXPECT_EQ(half_to_float(0x0001), 5.9604645e-8f);
        EXPECT_EQ(half_to_float(0xfbff), -65504.0f);
        for (uint32_t h = 0; h < 0x7c00; h += 7)
            EXPECT_EQ(float_to_half(half_to_float(static_cast<uint16_t>(h))), h);
    }

    TEST(Kernels, VectorKernelsAgreeWithThePortableOnes)
    {
        auto a = values(1031, 1);
        auto b = values(1031, 2);
        auto h = halves_of(a);
        for (auto const* t : tables()) {
            for (size_t n :
                { size_t { 0 }, size_t { 1 }, size_t { 7 }, size_t { 9 }, size_t { 64 }, size_t { 1031 } }) {
                double want = 0, want_half = 0;
                for (size_t i = 0; i < n; ++i) {
                    want += static_cast<double>(a[i]) * b[i];
                    want_half += static_cast<double>(half_to_float(h[i])) * b[i];
                }
                EXPECT_NEAR(t->dot_f32(a.data(), b.data(), n), want, 1e-4) << t->name << " " << n;
                EXPECT_NEAR(t->dot_f16(h.data(), b.data(), n), want_half, 1e-4) << t->name << " " << n;
                if (n > 0) {
                    // Rows of a strided matrix, each rounded exactly as dot_f16 rounds it.
                    size_t rows = (h.size() - n) / 3 + 1;
                    std::vector<float> out(rows);
                    t->dot_f16_rows(h.data(), 3, b.data(), n, rows, out.data());
                    for (size_t r = 0; r < rows; ++r)
                        ASSERT_EQ(out[r], t->dot_f16(h.data() + 3 * r, b.data(), n)) << t->name << " row " << r;
                }
                if (n > 0) {
                    std::vector<float> shifted(a.begin(), a.begin() + static_cast<long>(n));
                    for (float& v : shifted)
                        v -= 3.0f; // all negative: no zero to hide a wrong start
                    EXPECT_EQ(t->max_of(shifted.data(), n), *std::max_element(shifted.begin(), shifted.end()))
                        << t->name << " " << n;
                    EXPECT_EQ(t->max_of(a.data(), n), *std::max_element(a.begin(), a.begin() + static_cast<long>(n)))
                        << t->name << " " << n;
                }
                std::vector<float> e(a.begin(), a.begin() + static_cast<long>(n));
                double sum = 0;
                float got = t->exp_sum(e.data(), n, 0.5f);
                for (size_t i = 0; i < n; ++i) {
                    EXPECT_NEAR(e[i], std::exp(a[i] - 0.5), 1e-6) << t->name;
                    sum += std::exp(a[i] - 0.5);
                }
                EXPECT_NEAR(got, sum, 1e-5 * sum + 1e-6) << t->name;
            }
        }
    }

    // Weights used where they lie in a mapped model file can start at an odd address: the
    // f16 kernels must read them there, giving what they give for an aligned copy.
    TEST(Kernels, F16KernelsReadRowsAtOddAddresses)
    {
        auto a = values(1031, 3);
        auto b = values(1031, 4);
        auto aligned = halves_of(a);
        std::vector<uint8_t> storage(aligned.size() * 2 + 1);
        std::memcpy(storage.data() + 1, aligned.data(), aligned.size() * 2);
        auto const* odd = reinterpret_cast<uint16_t const*>(storage.data() + 1);
        for (auto const* t : tables()) {
            for (size_t n : { size_t { 5 }, size_t { 64 }, size_t { 1031 } }) {
                EXPECT_EQ(t->dot_f16(odd, b.data(), n), t->dot_f16(aligned.data(), b.data(), n)) << t->name << " " << n;
                std::vector<float> want(n), got(n);
                t->half_to_float_row(aligned.data(), want.data(), n);
                t->half_to_float_row(odd, got.data(), n);
                EXPECT_EQ(got, want) << t->name << " " << n;
                size_t rows = (aligned.size() - n) / 5 + 1;
                std::vector<float> row_want(rows), row_got(rows);
                t->dot_f16_rows(aligned.data(), 5, b.data(), n, rows, row_want.data());
                t->dot_f16_rows(odd, 5, b.data(), n, rows, row_got.data());
                EXPECT_EQ(row_got, row_want) << t->name << " " << n;
            }
        }
    }

    // Row products eight rows at a time, for lengths with and without a tail of eights and
    // of single values: each row as the single-row product rounds it.
    TEST(Kernels, RowProductsOfEveryLengthRoundAsTheSingleRowProduct)
    {
        constexpr size_t ROWS = 19;
        for (size_t n :
            { size_t { 32 }, size_t { 40 }, size_t { 45 }, size_t { 64 }, size_t { 100 }, size_t { 1500 } }) {
            size_t stride = n + 3;
            auto h = halves_of(values(stride * ROWS, 6));
            auto b = values(n, 7);
            for (auto const* t : tables()) {
                std::vector<float> out(ROWS);
                t->dot_f16_rows(h.data(), stride, b.data(), n, ROWS, out.data());
                for (size_t r = 0; r < ROWS; ++r)
                    ASSERT_EQ(out[r], t->dot_f16(h.data() + r * stride, b.data(), n))
                        << t->name << " " << n << " row " << r;
            }
        }
    }

    // The GELU table is indexed by the f16 rounding of the input: every kernel must round
    // exactly as float_to_half does, subnormals and ties included, and clamp at +-10.
    TEST(Kernels, GeluLookupMatchesTheScalarGeluBitForBit)
    {
        std::vector<float> inputs { 0.0f, -0.0f, 1e-8f, -1e-8f, 3e-5f, 5.9604645e-8f, 2.9802322e-8f, 8.940697e-8f,
            1.0f + 1.0f / 2048.0f, 1.0f + 3.0f / 2048.0f, -1.0f - 1.0f / 2048.0f, 9.999f, 9.9999999f, 10.0f, 10.0001f,
            -9.999f, -10.0f, -10.0001f, 1e30f, -1e30f, INFINITY, -INFINITY };
        for (float v : values(4001, 3))
            inputs.push_back(v * 12.0f);
        for (float v : values(997, 4))
            inputs.push_back(v * 1e-4f);
        for (auto const* t : tables()) {
            std::vector<float> x = inputs;
            t->gelu_lookup(x.data(), x.size(), gelu_table().data());
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(x[i]), std::bit_cast<uint32_t>(gelu(inputs[i])))
                    << t->name << ": gelu(" << inputs[i] << ")";
        }
    }

    TEST(Kernels, GemmTileHandlesPartialRowsColumnsAndAccumulation)
    {
        size_t const kc = 37, lda = 41, ldc = 19;
        auto a = values(12 * lda, 3);
        auto panel = values(kc * kernels::GEMM_NR, 4);
        for (auto const* t : tables()) {
            for (int rows : { 1, 4, 6, 7, 8, 10, 12 }) {
                for (int cols : { 1, 9, 16 }) {
                    for (int variant = 0; variant < 4; ++variant) {
                        bool accumulate = variant & 1;
                        if (rows > (variant < 2 ? t->gemm_rows : t->gemm_packed_rows))
                            continue;
                        std::vector<float> c(12 * ldc, 0.25f);
                        if (variant < 2) {
                            t->gemm_micro(a.data(), lda, panel.data(), kc, c.data(), ldc, rows, cols, accumulate);
                        } else {
                            auto mr = static_cast<size_t>(t->gemm_packed_rows);
                            std::vector<float> packed(kc * mr, 0.0f);
                            for (size_t k = 0; k < kc; ++k)
                                for (int r = 0; r < rows; ++r)
                                    packed[k * mr + r] = a[r * lda + k];
                            t->gemm_micro_packed(
                                packed.data(), panel.data(), kc, c.data(), ldc, rows, cols, accumulate);
                        }
                        for (int r = 0; r < 12; ++r)
                            for (size_t j = 0; j < ldc; ++j) {
                                double want = 0.25;
                                if (r < rows && j < static_cast<size_t>(cols)) {
                                    want = accumulate ? 0.25 : 0.0;
                                    for (size_t k = 0; k < kc; ++k)
                                        want += static_cast<double>(a[r * lda + k]) * panel[k * kernels::GEMM_NR + j];
                                }
                                ASSERT_NEAR(c[r * ldc + j], want, 1e-4)
                                    << t->name << " rows " << rows << " cols " << cols << " at " << r << "," << j;
                            }
                    }
                }
            }
        }
    }

    // The two-panel tile must give every column bit for bit what the one-panel tile gives,
    // so that a wider tile never changes a transcript.
    TEST(Kernels, PanelPairTileSumsEachColumnAsTheSingleTile)
    {
        size_t const kc = 37, ldc = 45, stride = kc * kernels::GEMM_NR + 5;
        auto panels = values(stride + kc * kernels::GEMM_NR, 6);
        for (auto const* t : tables()) {
            if (!t->gemm_micro_packed_pair)
                continue;
            auto mr = static_cast<size_t>(t->gemm_packed_rows);
            auto packed = values(kc * mr, 7);
            for (int rows : { 1, 5, static_cast<int>(mr) }) {
                for (int cols : { 1, 16, 17, 25, 32 }) {
                    for (bool accumulate : { false, true }) {
                        auto start = values(mr * ldc, 8);
                        std::vector<float> pair = start, single = start;
                        t->gemm_micro_packed_pair(
                            packed.data(), panels.data(), stride, kc, pair.data(), ldc, rows, cols, accumulate);
                        t->gemm_micro_packed(packed.data(), panels.data(), kc, single.data(), ldc, rows,
                            std::min(cols, kernels::GEMM_NR), accumulate);
                        if (cols > kernels::GEMM_NR)
                            t->gemm_micro_packed(packed.data(), panels.data() + stride, kc,
                                single.data() + kernels::GEMM_NR, ldc, rows, cols - kernels::GEMM_NR, accumulate);
                        for (size_t i = 0; i < pair.size(); ++i)
                            ASSERT_EQ(std::bit_cast<uint32_t>(pair[i]), std::bit_cast<uint32_t>(single[i]))
                                << t->name << " rows " << rows << " cols " << cols << " at " << i / ldc << ","
                                << i % ldc;
                    }
                }
            }
        }
    }

    TEST(Kernels, UnpackedPanelPairTileSumsEachColumnAsTheSingleTile)
    {
        size_t const kc = 37, lda = 41, ldc = 45, stride = kc * kernels::GEMM_NR + 3;
        auto a = values(12 * lda, 9);
        auto panels = values(stride + kc * kernels::GEMM_NR, 10);
        for (auto const* t : tables()) {
            if (!t->gemm_micro_pair)
                continue;
            for (int rows : { 1, 7, t->gemm_rows }) {
                for (int cols : { 1, 16, 17, 32 }) {
                    for (bool accumulate : { false, true }) {
                        auto start = values(static_cast<size_t>(t->gemm_rows) * ldc, 11);
                        std::vector<float> pair = start, single = start;
                        t->gemm_micro_pair(
                            a.data(), lda, panels.data(), stride, kc, pair.data(), ldc, rows, cols, accumulate);
                        t->gemm_micro(a.data(), lda, panels.data(), kc, single.data(), ldc, rows,
                            std::min(cols, kernels::GEMM_NR), accumulate);
                        if (cols > kernels::GEMM_NR)
                            t->gemm_micro(a.data(), lda, panels.data() + stride, kc, single.data() + kernels::GEMM_NR,
                                ldc, rows, cols - kernels::GEMM_NR, accumulate);
                        for (size_t i = 0; i < pair.size(); ++i)
                            ASSERT_EQ(std::bit_cast<uint32_t>(pair[i]), std::bit_cast<uint32_t>(single[i]))
                                << t->name << " rows " << rows << " cols " << cols << " at " << i / ldc << ","
                                << i % ldc;
                    }
                }
            }
        }
    }

    // Packing moves values and nothing else: every table lays A down as the packed tiles
    // read it, the missing rows repeating the last.
    TEST(Kernels, PackedRowsOfAHoldTheirValues)
    {
        size_t const lda = 45;
        auto a = values(16 * lda, 21);
        for (auto const* t : tables()) {
            auto mr = static_cast<size_t>(t->gemm_packed_rows);
            for (int rows = 1; rows <= t->gemm_packed_rows; ++rows) {
                for (size_t kc : { size_t { 1 }, size_t { 7 }, size_t { 8 }, size_t { 37 } }) {
                    std::vector<float> packed(kc * mr, -1.0f);
                    t->pack_a(a.data(), lda, rows, kc, packed.data());
                    for (size_t kk = 0; kk < kc; ++kk)
                        for (size_t r = 0; r < mr; ++r)
                            ASSERT_EQ(packed[kk * mr + r], a[std::min<size_t>(r, rows - 1) * lda + kk])
                                << t->name << " rows " << rows << " kc " << kc;
                }
            }
        }
    }

    // The AVX-512 softmax kernels work sixteen lanes at a time but must give what the AVX2
    // ones give to the bit: a wider vector must never change a transcript.
    TEST(Kernels, WideSoftmaxKernelsGiveTheNarrowOnesBits)
    {
        auto const* wide = kernels::avx512();
        auto const* narrow = kernels::avx2();
        if (!wide || !narrow)
            GTEST_SKIP() << "no AVX-512 on this machine";
        auto x = values(1031, 22);
        for (float& v : x)
            v *= 30.0f;
        for (size_t n : { size_t { 1 }, size_t { 7 }, size_t { 8 }, size_t { 15 }, size_t { 16 }, size_t { 23 },
                 size_t { 24 }, size_t { 128 }, size_t { 1031 } }) {
            EXPECT_EQ(wide->max_of(x.data(), n), narrow->max_of(x.data(), n)) << n;
            std::vector<float> a(x.begin(), x.begin() + static_cast<long>(n)), b = a;
            float max = narrow->max_of(a.data(), n);
            float sum_wide = wide->exp_sum(a.data(), n, max);
            float sum_narrow = narrow->exp_sum(b.data(), n, max);
            EXPECT_EQ(std::bit_cast<uint32_t>(sum_wide), std::bit_cast<uint32_t>(sum_narrow)) << n;
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(b[i])) << n << " at " << i;
        }
        // Every exponent the clamp lets through, down to the smallest results and past them.
        std::vector<float> sweep;
        for (float v = -100.0f; v <= 0.0f; v += 0.0137f)
            sweep.push_back(v);
        auto a = sweep, b = sweep;
        wide->exp_sum(a.data(), a.size(), 0.0f);
        narrow->exp_sum(b.data(), b.size(), 0.0f);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(b[i])) << "exp(" << sweep[i] << ")";
    }

    TEST(ThreadPool, RunsEveryTaskExactlyOnceAcrossManyJobs)
    {
        for (int threads : { 1, 3, 8 }) {
            ThreadPool pool(threads);
            std::vector<std::atomic<int>> hits(257);
            for (int job = 0; job < 2000; ++job) {
                size_t n = static_cast<size_t>(job % 257) + 1;
                pool.run(n, [&](size_t task) { hits[task].fetch_add(1, std::memory_order_relaxed); });
            }
            long total = 0;
            for (auto& h : hits)
                total += h.load();
            long want = 0;
            for (int job = 0; job < 2000; ++job)
                want += job % 257 + 1;
            EXPECT_EQ(total, want) << threads;
            EXPECT_EQ(hits[0].load(), 2000) << threads;
        }
    }

    TEST(ThreadPool, RangesCoverEveryItemExactlyOnce)
    {
        for (int threads : { 1, 3, 8 }) {
            ThreadPool pool(threads);
            for (size_t n :
                { size_t { 0 }, size_t { 1 }, size_t { 2 }, size_t { 31 }, size_t { 32 }, size_t { 1621 } }) {
                std::vector<std::atomic<int>> hits(n);
                pool.run_ranges(n, [&](size_t begin, size_t end) {
                    EXPECT_LT(begin, end);
                    for (size_t i = begin; i < end; ++i)
                        hits[i].fetch_add(1, std::memory_order_relaxed);
                });
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(hits[i].load(), 1) << threads << " threads, item " << i << " of " << n;
            }
        }
    }

}
}
