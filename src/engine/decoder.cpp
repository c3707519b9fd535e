#include "engine/decoder.hpp"

#include "engine/kernels.hpp"
#include "engine/model.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tessaryn::engine {

namespace {

    struct Dims {
        size_t state;
        size_t n_head;
        size_t head_dim;
        size_t audio_ctx;
    };

    Dims dims_of(Model const& model)
    {
        auto state = static_cast<size_t>(model.hparams.n_text_state);
        auto heads = static_cast<size_t>(model.hparams.n_text_head);
        return { state, heads, state / heads, static_cast<size_t>(model.hparams.n_audio_ctx) };
    }

    void embed(Model const& model, std::span<Token const> tokens, int n_past, float* x)
    {
        size_t state = static_cast<size_t>(model.hparams.n_text_state);
        auto const& kern = kernels::active();
        Tensor const& embedding = *model.token_embedding;
        for (size_t i = 0; i < tokens.size(); ++i) {
            float* row = x + i * state;
            auto id = static_cast<size_t>(tokens[i]);
            if (embedding.type == TensorType::F16)
                kern.half_to_float_row(embedding.f16() + id * state, row, state);
            else
                std::copy_n(embedding.f32() + id * state, state, row);
            float const* pos = model.decoder_pos->f32() + (static_cast<size_t>(n_past) + i) * state;
            for (size_t c = 0; c < state; ++c)
                row[c] += pos[c];
        }
    }

    // Softmax-weighted sum over the first `n_keys` cached positions, for one query and head.
    void attend_cached(
        Dims const& d, float const* q, float const* keys, float const* values, size_t n_keys, float* scores, float* out)
    {
        auto const& kern = kernels::active();
        for (size_t j = 0; j < n_keys; ++j)
            scores[j] = kern.dot_f32(keys + j * d.state, q, d.head_dim);
        float max = kern.max_of(scores, n_keys);
        float sum = kern.exp_sum(scores, n_keys, max);
        std::fill(out, out + d.head_dim, 0.0f);
        for (size_t j = 0; j < n_keys; ++j)
            kern.axpy(scores[j] / sum, values + j * d.state, out, d.head_dim);
    }

    void attend_cross(
        Dims const& d, float const* q, DecoderLayerCache const& cache, size_t head, float* scores, float* out)
    {
        auto const& kern = kernels::active();
        kern.dot_f16_rows(
            cache.cross_keys.data() + head * d.audio_ctx * d.head_dim, d.head_dim, q, d.head_dim, d.audio_ctx, scores);
        float max = kern.max_of(scores, d.audio_ctx);
        float sum = kern.exp_sum(scores, d.audio_ctx, max);
        for (size_t j = 0; j < d.audio_ctx; ++j)
            scores[j] /= sum;
        kern.dot_f16_rows(cache.cross_values_t.data() + head * d.head_dim * d.audio_ctx, d.audio_ctx, scores,
            d.audio_ctx, d.head_dim, out);
    }

    void scale(float* x, size_t count, float factor)
    {
        for (size_t i = 0; i < count; ++i)
            x[i] *= factor;
    }

    void self_attention(ThreadPool& pool, Model const& model, DecoderLayer const& layer, DecoderLayerCache& cache,
        size_t n, DecoderState& s)
    {
        Dims d = dims_of(model);
        auto past = static_cast<size_t>(s.n_past);
        linear(pool, s.workspace, s.normed.data(), n, matrix(*layer.attn.query_w), layer.attn.query_b, s.q.data());
        linear(pool, s.workspace, s.normed.data(), n, matrix(*layer.attn.key_w), nullptr,
            cache.self_keys.data() + past * d.state);
        linear(pool, s.workspace, s.normed.data(), n, matrix(*layer.attn.value_w), layer.attn.value_b,
            cache.self_values.data() + past * d.state);
        scale(s.q.data(), n * d.state, static_cast<float>(1.0 / std::sqrt(static_cast<double>(d.head_dim))));
        size_t max_keys = past + n;
        pool.run(n * d.n_head, [&](size_t task) {
            size_t i = task / d.n_head;
            size_t head = task % d.n_head;
            size_t offset = head * d.head_dim;
            attend_cached(d, s.q.data() + i * d.state + offset, cache.self_keys.data() + offset,
                cache.self_values.data() + offset, past + i + 1, s.scores.data() + task * max_keys,
                s.attended.data() + i * d.state + offset);
        });
        linear(
            pool, s.workspace, s.attended.data(), n, matrix(*layer.attn.out_w), layer.attn.out_b, s.projected.data());
        add_in_place(pool, s.x.data(), s.projected.data(), n * d.state);
    }

    void cross_attention(ThreadPool& pool, Model const& model, DecoderLayer const& layer,
        DecoderLayerCache const& cache, size_t n, DecoderState& s)
    {
        Dims d = dims_of(model);
        linear(pool, s.workspace, s.normed.data(), n, matrix(*layer.cross_attn.query_w), layer.cross_attn.query_b,
            s.q.data());
        scale(s.q.data(), n * d.state, static_cast<float>(1.0 / std::sqrt(static_cast<double>(d.head_dim))));
        pool.run(n * d.n_head, [&](size_t task) {
            size_t i = task / d.n_head;
            size_t head = task % d.n_head;
            attend_cross(d, s.q.data() + i * d.state + head * d.head_dim, cache, head,
                s.scores.data() + task * d.audio_ctx, s.attended.data() + i * d.state + head * d.head_dim);
        });
        linear(pool, s.workspace, s.attended.data(), n, matrix(*layer.cross_attn.out_w), layer.cross_attn.out_b,
            s.projected.data());
        add_in_place(pool, s.x.data(), s.projected.data(), n * d.state);
    }

    void mlp(ThreadPool& pool, DecoderLayer const& layer, size_t n, size_t state, DecoderState& s)
    {
        linear(pool, s.workspace, s.normed.data(), n, matrix(*layer.mlp.up_w), layer.mlp.up_b, s.hidden.data());
        gelu_in_place(pool, s.hidden.data(), n * state * 4);
        linear(pool, s.workspace, s.hidden.data(), n, matrix(*layer.mlp.down_w), layer.mlp.down_b, s.projected.data());
        add_in_place(pool, s.x.data(), s.projected.data(), n * state);
    }

    void ensure_buffers(DecoderState& s, size_t n, Dims const& d)
    {
        size_t count = n * d.state;
        for (auto* buffer : { &s.x, &s.normed, &s.q, &s.k, &s.v, &s.attended, &s.projected })
            buffer->resize(count);
        s.hidden.resize(count * 4);
        s.scores.resize(n * d.n_head * std::max(d.audio_ctx, static_cast<size_t>(s.n_past) + n));
    }

}

DecoderState make_decoder_state(Model const& model, Arena* arena, Arena* growing)
{
    DecoderState state;
    size_t cache = static_cast<size_t>(model.hparams.n_text_ctx) * static_cast<size_t>(model.hparams.n_text_state);
    size_t cross = static_cast<size_t>(model.hparams.n_audio_ctx) * static_cast<size_t>(model.hparams.n_text_state);
    LargeAllocator<float> floats(arena);
    LargeAllocator<float> growing_floats(growing ? growing : arena);
    LargeAllocator<uint16_t> halves(arena);
    state.layers.resize(static_cast<size_t>(model.hparams.n_text_layer));
    for (auto& layer : state.layers) {
        layer.self_keys = LargeVector<float>(cache, growing_floats);
        layer.self_values = LargeVector<float>(cache, growing_floats);
        layer.cross_keys = LargeVector<uint16_t>(cross, halves);
        layer.cross_values_t = LargeVector<uint16_t>(cross, halves);
    }
    // The workspace is left to grow on the heap: only prompts of more than a few tokens use it.
    state.logits = LargeVector<float>(static_cast<size_t>(model.hparams.n_vocab), floats);
    return state;
}

size_t cross_cache_scratch_size(Model const& model)
{
    auto const& attn = model.decoder_layers.front().cross_attn;
    MatrixView const kv[] = { matrix(*attn.key_w), matrix(*attn.value_w) };
    return packed_size(kv);
}

void compute_cross_cache(ThreadPool& pool, Model const& model, std::span<float const> encoder_output,
    std::span<float> scratch, DecoderState& state)
{
    Dims d = dims_of(model);
    assert(scratch.size() >= cross_cache_scratch_size(model));
    for (size_t l = 0; l < state.layers.size(); ++l) {
        auto const& attn = model.decoder_layers[l].cross_attn;
        auto& cache = state.layers[l];
        MatrixView const kv[] = { matrix(*attn.key_w), matrix(*attn.value_w) };
        GemmOutput const outputs[] = {
            { .cols = d.state,
                .store = GemmOutput::Store::HalfHeads,
                .dst = cache.cross_keys.data(),
                .head_dim = d.head_dim,
                .n_rows = d.audio_ctx },
            { .cols = d.state,
                .store = GemmOutput::Store::HalfColumns,
                .dst = cache.cross_values_t.data(),
                .n_rows = d.audio_ctx,
                .bias = attn.value_b->f32() },
        };
        Panels panels = pack_weights(pool, kv, scratch.data());
        gemm(pool, encoder_output.data(), d.state, d.audio_ctx, panels, outputs);
    }
}

void decode(ThreadPool& pool, Model const& model, std::span<Token const> tokens, DecoderState& s)
{
    Dims d = dims_of(model);
    size_t n = tokens.size();
    ensure_buffers(s, n, d);
    embed(model, tokens, s.n_past, s.x.data());
    for (size_t l = 0; l < model.decoder_layers.size(); ++l) {
        auto const& layer = model.decoder_layers[l];
        auto& cache = s.layers[l];
        layer_norm(pool, s.x.data(), n, d.state, *layer.attn_ln.weight, *layer.attn_ln.bias, s.normed.data());
        self_attention(pool, model, layer, cache, n, s);
        layer_norm(
            pool, s.x.data(), n, d.state, *layer.cross_attn_ln.weight, *layer.cross_attn_ln.bias, s.normed.data());
        cross_attention(pool, model, layer, cache, n, s);
        layer_norm(pool, s.x.data(), n, d.state, *layer.mlp_ln.weight, *layer.mlp_ln.bias, s.normed.data());
        mlp(pool, layer, n, d.state, s);
    }
    s.n_past += static_cast<int>(n);
    layer_norm(pool, s.x.data() + (n - 1) * d.state, 1, d.state, *model.decoder_ln.weight, *model.decoder_ln.bias,
        s.normed.data());
    linear(pool, s.workspace, s.normed.data(), 1, matrix(*model.token_embedding), nullptr, s.logits.data());
}

}
