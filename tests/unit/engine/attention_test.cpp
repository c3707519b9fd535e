#include "engine/attention.hpp"
#include "engine/thread_pool.hpp"
#include "kernel_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tessaryn::engine::test {
namespace {

    constexpr size_t HEADS = 2, HEAD_DIM = 64, STATE = HEADS * HEAD_DIM;

    // Row `row` of the attention of one head, in double, the plain way: every score,
    // their softmax, the weighted sum of the values.
    std::vector<double> plain_attention(std::vector<float> const& q, std::vector<float> const& k,
        std::vector<float> const& v, size_t n, size_t head, size_t row)
    {
        std::vector<double> scores(n);
        double max = -INFINITY;
        for (size_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (size_t d = 0; d < HEAD_DIM; ++d)
                s += static_cast<double>(q[row * STATE + head * HEAD_DIM + d]) * k[j * STATE + head * HEAD_DIM + d];
            scores[j] = s;
            max = std::max(max, s);
        }
        double sum = 0.0;
        for (double& s : scores)
            sum += s = std::exp(s - max);
        std::vector<double> out(HEAD_DIM, 0.0);
        for (size_t j = 0; j < n; ++j)
            for (size_t d = 0; d < HEAD_DIM; ++d)
                out[d] += scores[j] / sum * v[j * STATE + head * HEAD_DIM + d];
        return out;
    }

    // The keys and values laid out as the projections store them for the attention.
    AttentionInputs lay_out(
        std::vector<float> const& k, std::vector<float> const& v, size_t n, std::vector<float>& scratch)
    {
        scratch.assign(attention_scratch_size(n, STATE, HEADS), 0.0f);
        AttentionInputs in = attention_inputs(scratch, n, STATE, HEADS);
        size_t key_stride = (n + 15) / 16 * 16 * HEAD_DIM;
        size_t value_stride = HEAD_DIM * n;
        for (size_t head = 0; head < HEADS; ++head)
            for (size_t j = 0; j < n; ++j)
                for (size_t d = 0; d < HEAD_DIM; ++d) {
                    float key = k[j * STATE + head * HEAD_DIM + d];
                    float value = v[j * STATE + head * HEAD_DIM + d];
                    in.keys[head * key_stride + j / 16 * 16 * HEAD_DIM + d * 16 + j % 16] = key;
                    in.values[head * value_stride + d / 16 * 16 * n + j * 16 + d % 16] = value;
                }
        return in;
    }

    // Within float rounding of the plain softmax in double: a few keys (a partial panel),
    // a window's 1500, and more than one block of keys, whose running softmax rescales
    // what the first block summed.
    TEST(Attention, MatchesThePlainSoftmaxOfEveryScore)
    {
        ThreadPool pool(3);
        for (size_t n : { size_t { 37 }, size_t { 1500 }, size_t { 1600 } }) {
            auto q = values(n * STATE, 51);
            auto k = values(n * STATE, 52);
            auto v = values(n * STATE, 53);
            for (float& x : q)
                x *= 3.0f * attention_scale(HEAD_DIM); // scores of a few units, as a model's are
            std::vector<float> scratch;
            AttentionInputs in = lay_out(k, v, n, scratch);
            std::vector<float> out(n * STATE);
            fused_attention(pool, q.data(), in, n, STATE, HEADS, out.data());
            for (size_t row = 0; row < n; row += 37)
                for (size_t head = 0; head < HEADS; ++head) {
                    auto want = plain_attention(q, k, v, n, head, row);
                    for (size_t d = 0; d < HEAD_DIM; ++d)
                        ASSERT_NEAR(out[row * STATE + head * HEAD_DIM + d], want[d], 2e-6)
                            << n << " keys, row " << row << ", head " << head << ", " << d;
                }
        }
    }

}
}
