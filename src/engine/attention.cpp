#include "engine/attention.hpp"

#include "engine/buffer.hpp"
#include "engine/kernels.hpp"
#include "engine/ops.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace tessaryn::engine {

namespace {

    using kernels::GEMM_NR;

    constexpr size_t QUERY_BLOCK = 48;
    // A whole window's 1500 keys make one block: the softmax then runs once per row, and
    // the values' products run over every key in one pass, where blocks of 128 spent a
    // tenth of the attention rescaling and restarting them. The scores of one block of
    // queries (282 KiB) stay in the core's second-level cache.
    constexpr size_t KEY_BLOCK = 1504;
    constexpr size_t MAX_HEAD_DIM = 256;

    size_t ceil_div(size_t a, size_t b)
    {
        return (a + b - 1) / b;
    }

    struct Layout {
        size_t n;
        size_t state;
        size_t head_dim;
        size_t key_panels; // per head: ceil(n / 16) panels of head_dim x 16
        size_t value_panels; // per head: ceil(head_dim / 16) panels of n x 16
    };

    struct BlockState {
        float* scores; // QUERY_BLOCK rows of KEY_BLOCK
        float acc[QUERY_BLOCK][MAX_HEAD_DIM];
        float max[QUERY_BLOCK];
        float sum[QUERY_BLOCK];

        [[nodiscard]] float* row(size_t r) const { return scores + r * KEY_BLOCK; }
    };

    // Online softmax over one key block: rescales the accumulators, turns scores into weights.
    void update_softmax(BlockState& s, size_t rows, size_t keys, size_t width)
    {
        auto const& kern = kernels::active();
        for (size_t r = 0; r < rows; ++r) {
            float block_max = kern.max_of(s.row(r), keys);
            float new_max = std::max(s.max[r], block_max);
            float factor = std::exp(s.max[r] - new_max);
            s.sum[r] = s.sum[r] * factor + kern.exp_sum(s.row(r), keys, new_max);
            s.max[r] = new_max;
            if (factor != 1.0f)
                for (size_t d = 0; d < width; ++d)
                    s.acc[r][d] *= factor;
        }
    }

    void attend_block(Layout const& l, float const* q, float const* key_panels, float const* value_panels, size_t q0,
        size_t rows, float* out, size_t head)
    {
        auto const& kern = kernels::active();
        thread_local BlockState s;
        thread_local LargeVector<float> scores;
        scores.resize(QUERY_BLOCK * KEY_BLOCK);
        s.scores = scores.data();
        size_t width = l.value_panels * GEMM_NR;
        for (size_t r = 0; r < rows; ++r) {
            s.max[r] = -std::numeric_limits<float>::infinity();
            s.sum[r] = 0.0f;
            std::fill(s.acc[r], s.acc[r] + width, 0.0f);
        }
        float const* q_rows = q + q0 * l.state + head * l.head_dim;
        auto mr = static_cast<size_t>(kern.gemm_rows);
        // Two panels per tile where the kernels have the wider one: each output is summed
        // the same way either way.
        size_t step = kern.gemm_micro_pair ? 2 : 1;
        auto tile = [&](float const* a, size_t lda, float const* panel, size_t panel_stride, size_t kc, float* c,
                        size_t ldc, size_t panels, int rows_in_tile, int cols, bool accumulate) {
            if (panels == 2)
                kern.gemm_micro_pair(a, lda, panel, panel_stride, kc, c, ldc, rows_in_tile, cols, accumulate);
            else
                kern.gemm_micro(a, lda, panel, kc, c, ldc, rows_in_tile, cols, accumulate);
        };
        for (size_t k0 = 0; k0 < l.n; k0 += KEY_BLOCK) {
            size_t keys = std::min(KEY_BLOCK, l.n - k0);
            size_t key_panels_here = ceil_div(keys, GEMM_NR);
            for (size_t p = 0; p < key_panels_here; p += step) {
                size_t panels = std::min(step, key_panels_here - p);
                float const* panel = key_panels + (k0 / GEMM_NR + p) * GEMM_NR * l.head_dim;
                int cols = static_cast<int>(std::min<size_t>(panels * GEMM_NR, keys - p * GEMM_NR));
                for (size_t r = 0; r < rows; r += mr)
                    tile(q_rows + r * l.state, l.state, panel, GEMM_NR * l.head_dim, l.head_dim, s.row(r) + p * GEMM_NR,
                        KEY_BLOCK, panels, static_cast<int>(std::min(mr, rows - r)), cols, false);
            }
            update_softmax(s, rows, keys, width);
            for (size_t p = 0; p < l.value_panels; p += step) {
                size_t panels = std::min(step, l.value_panels - p);
                float const* panel = value_panels + p * l.n * GEMM_NR + k0 * GEMM_NR;
                for (size_t r = 0; r < rows; r += mr)
                    tile(s.row(r), KEY_BLOCK, panel, l.n * GEMM_NR, keys, &s.acc[r][p * GEMM_NR], MAX_HEAD_DIM, panels,
                        static_cast<int>(std::min(mr, rows - r)), static_cast<int>(panels * GEMM_NR), true);
            }
        }
        for (size_t r = 0; r < rows; ++r)
            for (size_t d = 0; d < l.head_dim; ++d)
                out[(q0 + r) * l.state + head * l.head_dim + d] = s.acc[r][d] / s.sum[r];
    }

    Layout layout_of(size_t n, size_t state, size_t n_head)
    {
        return { n, state, state / n_head, ceil_div(n, GEMM_NR), ceil_div(state / n_head, GEMM_NR) };
    }

}

size_t head_inputs_size(size_t n_keys, size_t head_dim)
{
    return ceil_div(n_keys, GEMM_NR) * GEMM_NR * head_dim + ceil_div(head_dim, GEMM_NR) * GEMM_NR * n_keys;
}

void attend_head(float const* q, size_t n_queries, float const* inputs, size_t n_keys, size_t state, size_t n_head,
    size_t head, float* out)
{
    Layout l = layout_of(n_keys, state, n_head);
    float const* values = inputs + l.key_panels * GEMM_NR * l.head_dim;
    for (size_t q0 = 0; q0 < n_queries; q0 += QUERY_BLOCK)
        attend_block(l, q, inputs, values, q0, std::min(QUERY_BLOCK, n_queries - q0), out, head);
}

size_t attention_scratch_size(size_t n, size_t state, size_t n_head)
{
    return n_head * head_inputs_size(n, state / n_head);
}

AttentionInputs attention_inputs(std::span<float> scratch, size_t n, size_t state, size_t n_head)
{
    assert(scratch.size() >= attention_scratch_size(n, state, n_head));
    Layout l = layout_of(n, state, n_head);
    return { scratch.data(), scratch.data() + n_head * l.key_panels * GEMM_NR * l.head_dim };
}

float attention_scale(size_t head_dim)
{
    return static_cast<float>(1.0 / std::sqrt(static_cast<double>(head_dim)));
}

void fused_attention(
    ThreadPool& pool, float const* q, AttentionInputs const& kv, size_t n, size_t state, size_t n_head, float* out)
{
    Layout l = layout_of(n, state, n_head);
    size_t key_stride = l.key_panels * GEMM_NR * l.head_dim;
    size_t value_stride = l.value_panels * GEMM_NR * n;
    size_t blocks = ceil_div(n, QUERY_BLOCK);
    pool.run(n_head * blocks, [&](size_t task) {
        size_t head = task / blocks;
        size_t q0 = (task % blocks) * QUERY_BLOCK;
        attend_block(l, q, kv.keys + head * key_stride, kv.values + head * value_stride, q0,
            std::min(QUERY_BLOCK, n - q0), out, head);
    });
}

}
