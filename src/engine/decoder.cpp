#include "engine/decoder.hpp"

#include "engine/decoder_parts.hpp"

#include "engine/kernels.hpp"
#include "engine/model.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tessaryn::engine {

namespace {

    void scale(float* x, size_t count, float factor)
    {
        for (size_t i = 0; i < count; ++i)
            x[i] *= factor;
    }

    void self_attention(ThreadPool& pool, Model const& model, DecoderLayer const& layer, DecoderLayerCache& cache,
        size_t n, DecoderState& s)
    {
        DecoderDims d = decoder_dims(model);
        auto past = static_cast<size_t>(s.n_past);
        linear(pool, s.workspace, s.normed.data(), n, matrix(*layer.attn.query_w), layer.attn.query_b, s.q.data());
        // Each made in rows side by side, then laid in the cache a position at a time.
        auto store = [&](Tensor const& w, Tensor const* b, float* cached) {
            linear(pool, s.workspace, s.normed.data(), n, matrix(w), b, s.projected.data());
            for (size_t i = 0; i < n; ++i)
                std::copy_n(s.projected.data() + i * d.state, d.state, cached + (past + i) * cache.self_stride);
        };
        store(*layer.attn.key_w, nullptr, cache.self_keys.data());
        store(*layer.attn.value_w, layer.attn.value_b, cache.self_values.data());
        scale(s.q.data(), n * d.state, static_cast<float>(1.0 / std::sqrt(static_cast<double>(d.head_dim))));
        size_t max_keys = past + n;
        pool.run(n * d.n_head, [&](size_t task) {
            size_t i = task / d.n_head;
            size_t head = task % d.n_head;
            size_t offset = head * d.head_dim;
            attend_cached(d, s.q.data() + i * d.state + offset, cache.self_keys.data() + offset,
                cache.self_values.data() + offset, cache.self_stride, past + i + 1, s.scores.data() + task * max_keys,
                s.attended.data() + i * d.state + offset);
        });
        linear(
            pool, s.workspace, s.attended.data(), n, matrix(*layer.attn.out_w), layer.attn.out_b, s.projected.data());
        add_in_place(pool, s.x.data(), s.projected.data(), n * d.state);
    }

    void cross_attention(ThreadPool& pool, Model const& model, DecoderLayer const& layer,
        DecoderLayerCache const& cache, size_t n, DecoderState& s)
    {
        DecoderDims d = decoder_dims(model);
        linear(pool, s.workspace, s.normed.data(), n, matrix(*layer.cross_attn.query_w), layer.cross_attn.query_b,
            s.q.data());
        scale(s.q.data(), n * d.state, static_cast<float>(1.0 / std::sqrt(static_cast<double>(d.head_dim))));
        if (n > ROW_PRODUCT_ROWS) {
            // A head's keys and values read once for all the queries, not once per query.
            pool.run(
                d.n_head, [&](size_t head) { attend_cross_rows(d, s.q.data(), n, cache, head, s.attended.data()); });
        } else {
            pool.run(n * d.n_head, [&](size_t task) {
                size_t i = task / d.n_head;
                size_t head = task % d.n_head;
                attend_cross(d, s.q.data() + i * d.state + head * d.head_dim, cache, head,
                    s.scores.data() + task * d.audio_ctx, s.attended.data() + i * d.state + head * d.head_dim);
            });
        }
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

    void ensure_buffers(DecoderState& s, size_t n, DecoderDims const& d)
    {
        size_t count = n * d.state;
        for (auto* buffer : { &s.x, &s.normed, &s.q, &s.attended, &s.projected })
            buffer->resize(count);
        s.hidden.resize(count * 4);
        s.scores.resize(n * d.n_head * std::max(d.audio_ctx, static_cast<size_t>(s.n_past) + n));
    }

}

size_t self_caches_size(Model const& model)
{
    auto const& h = model.hparams;
    return 2 * static_cast<size_t>(h.n_text_layer) * static_cast<size_t>(h.n_text_ctx)
        * static_cast<size_t>(h.n_text_state);
}

size_t cross_caches_size(Model const& model)
{
    auto const& h = model.hparams;
    return static_cast<size_t>(h.n_text_layer) * static_cast<size_t>(h.n_audio_ctx)
        * static_cast<size_t>(h.n_text_state);
}

DecoderState make_decoder_state(Model const& model, Arena* arena, Arena* growing, BorrowedMemory borrowed)
{
    DecoderState state;
    auto state_size = static_cast<size_t>(model.hparams.n_text_state);
    size_t cross = static_cast<size_t>(model.hparams.n_audio_ctx) * static_cast<size_t>(model.hparams.n_text_state);
    LargeAllocator<float> floats(arena);
    std::span<float> self = borrowed.self_caches;
    if (self.size() < self_caches_size(model)) {
        state.self_caches
            = LargeVector<float>(self_caches_size(model), LargeAllocator<float>(growing ? growing : arena));
        self = state.self_caches;
    }
    std::span<uint16_t> halves;
    if (borrowed.cross_caches.size() >= cross_caches_size(model)) {
        // The encoder is done with this memory once it has made the keys and values.
        halves = { reinterpret_cast<uint16_t*>(borrowed.cross_caches.data()), 2 * cross_caches_size(model) };
    } else {
        state.cross_caches = LargeVector<uint16_t>(2 * cross_caches_size(model), LargeAllocator<uint16_t>(arena));
        halves = state.cross_caches;
    }
    state.layers.resize(static_cast<size_t>(model.hparams.n_text_layer));
    for (size_t l = 0; l < state.layers.size(); ++l) {
        auto& layer = state.layers[l];
        layer.self_keys = self.subspan(2 * l * state_size);
        layer.self_values = self.subspan((2 * l + 1) * state_size);
        layer.self_stride = 2 * state.layers.size() * state_size;
        layer.cross_keys = halves.subspan(2 * l * cross, cross);
        layer.cross_values_t = halves.subspan((2 * l + 1) * cross, cross);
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
    DecoderDims d = decoder_dims(model);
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
    DecoderDims d = decoder_dims(model);
    size_t n = tokens.size();
    ensure_buffers(s, n, d);
    if (n == 1) {
        decode_step(pool, model, tokens[0], s);
        return;
    }
    // Only the single-token steps are timed by stage: the run times a prompt's pass whole.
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
