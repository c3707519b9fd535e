// The blocked, threaded product (of packed weights or of weights as they lie) against the
// plainest use of the same tile kernel, and the outputs' arithmetic and layouts against
// their definitions.
#include "kernel_fixture.hpp"

#include "engine/attention.hpp"
#include "engine/gemm.hpp"
#include "engine/half.hpp"
#include "engine/kernels.hpp"
#include "engine/ops.hpp"
#include "engine/thread_pool.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace tessaryn::engine::test {
namespace {

    using kernels::GEMM_NR;

    // C = A * Wᵀ with the single tile over blocks of 256 of k, one group of the tile's
    // rows and one panel at a time: what the product must equal to the bit, whatever its
    // blocking and threads.
    std::vector<float> plain_product(
        kernels::Table const& kern, std::vector<float> const& a, size_t m, size_t k, Panels const& w)
    {
        auto mr = static_cast<size_t>(kern.gemm_packed_rows);
        std::vector<float> c(m * w.n);
        std::vector<float> packed(mr * 256, 0.0f);
        for (size_t row = 0; row < m; row += mr) {
            size_t rows = std::min(mr, m - row);
            for (size_t k0 = 0; k0 < k; k0 += 256) {
                size_t kc = std::min<size_t>(256, k - k0);
                for (size_t kk = 0; kk < kc; ++kk)
                    for (size_t r = 0; r < rows; ++r)
                        packed[kk * mr + r] = a[(row + r) * k + k0 + kk];
                for (size_t p = 0; p * GEMM_NR < w.n; ++p)
                    kern.gemm_micro_packed(packed.data(), w.data + p * GEMM_NR * k + k0 * GEMM_NR, kc,
                        c.data() + row * w.n + p * GEMM_NR, w.n, static_cast<int>(rows),
                        static_cast<int>(std::min<size_t>(GEMM_NR, w.n - p * GEMM_NR)), k0 > 0);
            }
        }
        return c;
    }

    void expect_bits_equal(std::vector<float> const& got, std::vector<float> const& want, char const* what)
    {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i])) << what << " at " << i;
    }

    TEST(Gemm, EveryBlockingAndThreadCountSumsAsTheSingleTile)
    {
        struct Case {
            size_t m, k;
            std::vector<size_t> widths; // the weights, one after another
        };
        for (auto const& c : { Case { 1, 7, { 16 } }, Case { 13, 300, { 16, 9 } }, Case { 100, 513, { 512, 48 } },
                 Case { 700, 256, { 64, 64, 64 } }, Case { 300, 300, { 512, 48 } }, Case { 37, 1100, { 1040 } } }) {
            auto a = values(c.m * c.k, 1);
            std::vector<std::vector<float>> rows;
            std::vector<std::vector<uint16_t>> halves;
            std::vector<MatrixView> weights;
            for (size_t i = 0; i < c.widths.size(); ++i) {
                rows.push_back(values(c.widths[i] * c.k, static_cast<uint32_t>(2 + i)));
                // f16 and f32 weights side by side, as a file can hold either.
                if (i % 2 == 0) {
                    halves.push_back(halves_of(rows.back()));
                    weights.push_back({ TensorType::F16, halves.back().data(), c.widths[i], c.k });
                } else {
                    weights.push_back({ TensorType::F32, rows.back().data(), c.widths[i], c.k });
                }
            }
            ThreadPool one(1);
            std::vector<float> packed(packed_size(weights));
            Panels w = pack_weights(one, weights, packed.data(), kernels::portable());
            for (auto const* t : tables()) {
                SCOPED_TRACE(t->name);
                auto want = plain_product(*t, a, c.m, c.k, w);
                for (int threads : { 1, 3, 8 }) {
                    ThreadPool pool(threads);
                    std::vector<float> repacked(packed.size());
                    Panels again = pack_weights(pool, weights, repacked.data(), *t);
                    ASSERT_EQ(std::memcmp(repacked.data(), packed.data(), packed.size() * sizeof(float)), 0);
                    std::vector<float> got(c.m * w.n, -1.0f);
                    GemmOutput out { .cols = w.n, .dst = got.data(), .ld = w.n };
                    gemm(pool, a.data(), c.k, c.m, again, std::span(&out, 1), *t);
                    expect_bits_equal(got, want, "product");
                    std::fill(got.begin(), got.end(), -1.0f);
                    gemm_unpacked(pool, a.data(), c.k, c.m, weights, std::span(&out, 1), *t);
                    expect_bits_equal(got, want, "product of unpacked weights");
                }
            }
        }
    }

    TEST(Gemm, PanelsHoldEveryWeightAsItsValue)
    {
        for (size_t n : { size_t { 1 }, size_t { 15 }, size_t { 16 }, size_t { 33 } }) {
            for (size_t k : { size_t { 1 }, size_t { 7 }, size_t { 8 }, size_t { 16 }, size_t { 37 } }) {
                auto w = values(n * k, 5);
                auto aligned = halves_of(w);
                // Weights used where they lie in a mapped file may start at an odd address.
                std::vector<uint8_t> storage(aligned.size() * 2 + 1);
                std::memcpy(storage.data() + 1, aligned.data(), aligned.size() * 2);
                auto const* h = reinterpret_cast<uint16_t const*>(storage.data() + 1);
                for (auto type : { TensorType::F32, TensorType::F16 }) {
                    MatrixView view { type, type == TensorType::F16 ? static_cast<void const*>(h) : w.data(), n, k };
                    ThreadPool pool(2);
                    std::vector<float> packed(packed_size(std::span(&view, 1)), -1.0f);
                    (void)pack_weights(pool, std::span(&view, 1), packed.data());
                    for (size_t row = 0; row < (n + 15) / 16 * 16; ++row)
                        for (size_t kk = 0; kk < k; ++kk) {
                            float want = row >= n         ? 0.0f
                                : type == TensorType::F16 ? half_to_float(aligned[row * k + kk])
                                                          : w[row * k + kk];
                            ASSERT_EQ(packed[row / 16 * 16 * k + kk * 16 + row % 16], want)
                                << "n " << n << " k " << k << " row " << row << " at " << kk;
                        }
                }
            }
        }
    }

    // The fused MLP keeps each block's hidden rows to itself, a block of k of the down
    // projection at a time; its result must be the two products', to the bit. The widths
    // give the up projection two blocks of k and the down projection five, the last of
    // each partial.
    TEST(Gemm, FusedMlpGivesWhatItsTwoProductsGive)
    {
        size_t const m = 203, state = 272, hidden = 4 * state;
        auto in = values(m * state, 31);
        auto up_rows = values(hidden * state, 32);
        auto down_rows = values(state * hidden, 33);
        auto up_bias = values(hidden, 34);
        auto down_bias = values(state, 35);
        auto start = values(m * state, 36);
        auto up_halves = halves_of(up_rows);
        MatrixView const up { TensorType::F16, up_halves.data(), hidden, state };
        MatrixView const down { TensorType::F32, down_rows.data(), state, hidden };
        for (auto const* t : tables()) {
            for (int threads : { 1, 4 }) {
                SCOPED_TRACE(testing::Message() << t->name << ", " << threads << " threads");
                ThreadPool pool(threads);
                std::vector<float> up_packed(packed_size(std::span(&up, 1)));
                std::vector<float> down_packed(packed_size(std::span(&down, 1)));
                Panels up_panels = pack_weights(pool, std::span(&up, 1), up_packed.data(), *t);
                Panels down_panels = pack_weights(pool, std::span(&down, 1), down_packed.data(), *t);
                std::vector<float> between(m * hidden), want = start, got = start;
                GemmOutput const first {
                    .cols = hidden, .dst = between.data(), .ld = hidden, .bias = up_bias.data(), .gelu = true
                };
                GemmOutput const second { .cols = state,
                    .store = GemmOutput::Store::AddToRows,
                    .dst = want.data(),
                    .ld = state,
                    .bias = down_bias.data() };
                gemm(pool, in.data(), state, m, up_panels, std::span(&first, 1), *t);
                gemm(pool, between.data(), hidden, m, down_panels, std::span(&second, 1), *t);
                mlp(pool, in.data(), m, up_panels, up_bias.data(), down_panels, down_bias.data(), got.data(), *t);
                expect_bits_equal(got, want, "mlp");
            }
        }
    }

    // Each output's steps in their order, and each layout by its definition.
    TEST(Gemm, OutputsFinishAndLayTheirColumnsDown)
    {
        size_t const m = 37, k = 40, hd = 16, width = 32;
        auto a = values(m * k, 11);
        auto weights_f32 = values(6 * width * k, 12);
        std::vector<MatrixView> weights;
        for (size_t i = 0; i < 6; ++i)
            weights.push_back({ TensorType::F32, weights_f32.data() + i * width * k, width, k });
        ThreadPool pool(3);
        std::vector<float> packed(packed_size(weights));
        Panels w = pack_weights(pool, weights, packed.data());
        auto sums = plain_product(kernels::active(), a, m, k, w);
        auto bias = values(width, 13);
        auto add = values(m * width, 14);
        auto residual = values(m * width, 15);

        std::vector<float> rows(m * width), added = residual;
        std::vector<float> keys(2 * 48 * hd, -1.0f), panels(2 * hd * m, -1.0f);
        std::vector<uint16_t> heads(2 * m * hd), columns(width * m);
        GemmOutput const outputs[] = {
            { .cols = width,
                .dst = rows.data(),
                .ld = width,
                .bias = bias.data(),
                .gelu = true,
                .scale = 0.25f,
                .add = add.data() },
            { .cols = width,
                .store = GemmOutput::Store::AddToRows,
                .dst = added.data(),
                .ld = width,
                .bias = bias.data() },
            { .cols = width, .store = GemmOutput::Store::KeyPanels, .dst = keys.data(), .head_dim = hd, .n_rows = m },
            { .cols = width,
                .store = GemmOutput::Store::ValuePanels,
                .dst = panels.data(),
                .head_dim = hd,
                .n_rows = m },
            { .cols = width, .store = GemmOutput::Store::HalfHeads, .dst = heads.data(), .head_dim = hd, .n_rows = m },
            { .cols = width, .store = GemmOutput::Store::HalfColumns, .dst = columns.data(), .n_rows = m },
        };
        gemm(pool, a.data(), k, m, w, outputs);

        auto sum = [&](size_t output, size_t row, size_t col) { return sums[row * w.n + output * width + col]; };
        for (size_t row = 0; row < m; ++row) {
            for (size_t col = 0; col < width; ++col) {
                SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
                float finished = gelu(sum(0, row, col) + bias[col]) * 0.25f + add[row * width + col];
                EXPECT_EQ(rows[row * width + col], finished);
                EXPECT_EQ(added[row * width + col], residual[row * width + col] + (sum(1, row, col) + bias[col]));
                size_t head = col / hd, d = col % hd;
                EXPECT_EQ(keys[head * 48 * hd + row / 16 * 16 * hd + d * 16 + row % 16], sum(2, row, col));
                EXPECT_EQ(panels[head * hd * m + row * 16 + d], sum(3, row, col));
                EXPECT_EQ(heads[(head * m + row) * hd + d], float_to_half(sum(4, row, col)));
                EXPECT_EQ(columns[col * m + row], float_to_half(sum(5, row, col)));
            }
        }
        // The keys past the last fill their panel with zeros.
        for (size_t head = 0; head < 2; ++head)
            for (size_t key = m; key < 48; ++key)
                for (size_t d = 0; d < hd; ++d)
                    EXPECT_EQ(keys[head * 48 * hd + key / 16 * 16 * hd + d * 16 + key % 16], 0.0f) << key;
        EXPECT_EQ(attention_scratch_size(m, width, 2), keys.size() + panels.size());
    }

}
}
