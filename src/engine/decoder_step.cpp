// One token through the decoder: the step that runs once per decoded token, so it is
// built to stream the weights and caches with as few waits between threads as it can.
// Each head's projections are made by the thread that then attends with them, and each
// output projection adds itself to the residual stream in the same pass: six parallel
// loops per layer. Every value is computed as the pass over a prompt computes it.
#include "engine/decoder_parts.hpp"

#include "engine/attention.hpp"
#include "engine/kernels.hpp"
#include "engine/model.hpp"
#include "engine/ops.hpp"
#include "engine/shares.hpp"
#include "engine/stage_times.hpp"
#include "engine/thread_pool.hpp"

namespace tessaryn::engine {

namespace {

    float const* bias_of(Tensor const* bias)
    {
        return bias ? bias->f32() : nullptr;
    }

    void scale(float* x, size_t count, float factor)
    {
        for (size_t i = 0; i < count; ++i)
            x[i] *= factor;
    }

    // x += W * in + b, rows split over the threads.
    void add_projection(ThreadPool& pool, Tensor const& w, Tensor const* b, float const* in, DecoderState& s)
    {
        MatrixView view = matrix(w);
        run_shares(pool, view.rows, rows_per_block(view), [&](size_t first, size_t end) {
            float* out = s.projected.data() + first;
            project_rows(view, in, bias_of(b), first, end, out);
            for (size_t row = first; row < end; ++row)
                s.x[row] += s.projected[row];
        });
    }

    void self_attention(
        ThreadPool& pool, DecoderDims const& d, AttentionWeights const& w, DecoderLayerCache& cache, DecoderState& s)
    {
        auto past = static_cast<size_t>(s.n_past);
        float* keys = cache.self_keys.data();
        float* values = cache.self_values.data();
        float factor = attention_scale(d.head_dim);
        pool.run(d.n_head, [&](size_t head) {
            size_t first = head * d.head_dim;
            size_t end = first + d.head_dim;
            float* q = s.q.data() + first;
            project_rows(matrix(*w.query_w), s.normed.data(), bias_of(w.query_b), first, end, q);
            size_t row = past * cache.self_stride + first;
            project_rows(matrix(*w.key_w), s.normed.data(), nullptr, first, end, keys + row);
            project_rows(matrix(*w.value_w), s.normed.data(), bias_of(w.value_b), first, end, values + row);
            scale(q, d.head_dim, factor);
            attend_cached(d, q, keys + first, values + first, cache.self_stride, past + 1,
                s.scores.data() + head * (past + 1), s.attended.data() + first);
        });
        add_projection(pool, *w.out_w, w.out_b, s.attended.data(), s);
    }

    void cross_attention(ThreadPool& pool, DecoderDims const& d, AttentionWeights const& w,
        DecoderLayerCache const& cache, DecoderState& s)
    {
        float factor = attention_scale(d.head_dim);
        pool.run(d.n_head, [&](size_t head) {
            size_t first = head * d.head_dim;
            float* q = s.q.data() + first;
            project_rows(matrix(*w.query_w), s.normed.data(), bias_of(w.query_b), first, first + d.head_dim, q);
            scale(q, d.head_dim, factor);
            attend_cross(d, q, cache, head, s.scores.data() + head * d.audio_ctx, s.attended.data() + first);
        });
        add_projection(pool, *w.out_w, w.out_b, s.attended.data(), s);
    }

    void mlp(ThreadPool& pool, MlpWeights const& w, DecoderState& s)
    {
        MatrixView up = matrix(*w.up_w);
        float const* table = gelu_table().data();
        auto const& kern = kernels::active();
        run_shares(pool, up.rows, rows_per_block(up), [&](size_t first, size_t end) {
            float* out = s.hidden.data() + first;
            project_rows(up, s.normed.data(), bias_of(w.up_b), first, end, out);
            kern.gelu_lookup(out, end - first, table);
        });
        add_projection(pool, *w.down_w, w.down_b, s.hidden.data(), s);
    }

}

void decode_step(ThreadPool& pool, Model const& model, Token token, DecoderState& s)
{
    DecoderDims d = decoder_dims(model);
    Token const tokens[] = { token };
    StageClock clock(s.times);
    embed(model, tokens, s.n_past, s.x.data());
    for (size_t l = 0; l < model.decoder_layers.size(); ++l) {
        auto const& layer = model.decoder_layers[l];
        auto& cache = s.layers[l];
        layer_norm(pool, s.x.data(), 1, d.state, *layer.attn_ln.weight, *layer.attn_ln.bias, s.normed.data());
        self_attention(pool, d, layer.attn, cache, s);
        clock.lap(Stage::SelfAttention);
        layer_norm(
            pool, s.x.data(), 1, d.state, *layer.cross_attn_ln.weight, *layer.cross_attn_ln.bias, s.normed.data());
        cross_attention(pool, d, layer.cross_attn, cache, s);
        clock.lap(Stage::CrossAttention);
        layer_norm(pool, s.x.data(), 1, d.state, *layer.mlp_ln.weight, *layer.mlp_ln.bias, s.normed.data());
        mlp(pool, layer.mlp, s);
        clock.lap(Stage::DecoderMlp);
    }
    s.n_past += 1;
    layer_norm(pool, s.x.data(), 1, d.state, *model.decoder_ln.weight, *model.decoder_ln.bias, s.normed.data());
    linear(pool, s.workspace, s.normed.data(), 1, matrix(*model.token_embedding), nullptr, s.logits.data());
    clock.lap(Stage::Logits);
}

}
