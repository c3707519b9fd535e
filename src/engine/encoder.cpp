#include "engine/encoder.hpp"

#include "engine/mel.hpp"
#include "engine/model.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cassert>

namespace tessaryn::engine {

namespace {

    // im2col for a kernel-3, padding-1 convolution: row t holds input[stride*t + j - 1][c]
    // at column c * 3 + j, so the kernel (out x in x 3) is a plain matrix.
    template<typename Input>
    void unfold(ThreadPool& pool, Input input, size_t n_in, size_t channels, size_t stride, std::span<float> out)
    {
        size_t n_out = n_in / stride;
        assert(out.size() >= n_out * channels * 3);
        pool.run_ranges(n_out, [&](size_t first, size_t end) {
            for (size_t t = first; t < end; ++t) {
                float* row = out.data() + t * channels * 3;
                for (size_t c = 0; c < channels; ++c)
                    for (size_t j = 0; j < 3; ++j) {
                        auto source = static_cast<long>(stride * t + j) - 1;
                        row[c * 3 + j] = source >= 0 && static_cast<size_t>(source) < n_in
                            ? input(static_cast<size_t>(source), c)
                            : 0.0f;
                    }
            }
        });
    }

    void convolutions(ThreadPool& pool, Model const& model, MelSpectrogram const& mel, int seek, EncoderScratch& s)
    {
        size_t state = static_cast<size_t>(model.hparams.n_audio_state);
        size_t n_mels = static_cast<size_t>(model.hparams.n_mels);
        unfold(
            pool,
            [&](size_t frame, size_t band) { return mel.at(static_cast<int>(band), seek + static_cast<int>(frame)); },
            CHUNK_FRAMES, n_mels, 1, s.hidden);
        linear(pool, s.workspace, s.hidden.data(), CHUNK_FRAMES, conv_matrix(*model.conv1_w), model.conv1_b,
            s.conv1.data());
        gelu_in_place(pool, s.conv1.data(), size_t { CHUNK_FRAMES } * state);
        unfold(
            pool, [&](size_t t, size_t c) { return s.conv1[t * state + c]; }, CHUNK_FRAMES, state, 2, s.hidden);
        size_t ctx = CHUNK_FRAMES / 2;
        linear(pool, s.workspace, s.hidden.data(), ctx, conv_matrix(*model.conv2_w), model.conv2_b, s.x.data());
        gelu_in_place(pool, s.x.data(), ctx * state);
        add_in_place(pool, s.x.data(), model.encoder_pos->f32(), ctx * state);
    }

    void encoder_layer(ThreadPool& pool, Model const& model, EncoderLayer const& layer, EncoderScratch& s)
    {
        size_t state = static_cast<size_t>(model.hparams.n_audio_state);
        size_t ctx = CHUNK_FRAMES / 2;
        size_t count = ctx * state;
        layer_norm(pool, s.x.data(), ctx, state, *layer.attn_ln.weight, *layer.attn_ln.bias, s.normed.data());
        linear(pool, s.workspace, s.normed.data(), ctx, matrix(*layer.attn.query_w), layer.attn.query_b, s.q.data());
        linear(pool, s.workspace, s.normed.data(), ctx, matrix(*layer.attn.key_w), nullptr, s.k.data());
        linear(pool, s.workspace, s.normed.data(), ctx, matrix(*layer.attn.value_w), layer.attn.value_b, s.v.data());
        fused_attention(pool, s.hidden, s.q.data(), s.k.data(), s.v.data(), ctx, state,
            static_cast<size_t>(model.hparams.n_audio_head), s.attended.data());
        linear(pool, s.workspace, s.attended.data(), ctx, matrix(*layer.attn.out_w), layer.attn.out_b, s.normed.data());
        add_in_place(pool, s.x.data(), s.normed.data(), count);

        layer_norm(pool, s.x.data(), ctx, state, *layer.mlp_ln.weight, *layer.mlp_ln.bias, s.normed.data());
        linear(pool, s.workspace, s.normed.data(), ctx, matrix(*layer.mlp.up_w), layer.mlp.up_b, s.hidden.data());
        gelu_in_place(pool, s.hidden.data(), count * 4);
        linear(pool, s.workspace, s.hidden.data(), ctx, matrix(*layer.mlp.down_w), layer.mlp.down_b, s.normed.data());
        add_in_place(pool, s.x.data(), s.normed.data(), count);
    }

}

EncoderScratch make_encoder_scratch(Model const& model, Arena* arena)
{
    auto state = static_cast<size_t>(model.hparams.n_audio_state);
    auto n_mels = static_cast<size_t>(model.hparams.n_mels);
    size_t ctx = CHUNK_FRAMES / 2;
    size_t packed = std::max(packed_size(conv_matrix(*model.conv1_w)), packed_size(conv_matrix(*model.conv2_w)));
    for (auto const& layer : model.encoder_layers)
        for (Tensor const* w : { layer.attn.query_w, layer.attn.key_w, layer.attn.value_w, layer.attn.out_w,
                 layer.mlp.up_w, layer.mlp.down_w })
            packed = std::max(packed, packed_size(matrix(*w)));
    LargeAllocator<float> from(arena);
    EncoderScratch s;
    s.workspace.packed = LargeVector<float>(packed, from);

    size_t count = ctx * state;
    // The convolutions' unfolded input, the MLP, the attention's scratch and the
    // decoder's cross-attention projection take turns in hidden.
    size_t hidden = std::max({ count * 4, size_t { CHUNK_FRAMES } * n_mels * 3, count * 3,
        attention_scratch_size(ctx, state, static_cast<size_t>(model.hparams.n_audio_head)),
        static_cast<size_t>(model.hparams.n_audio_ctx) * static_cast<size_t>(model.hparams.n_text_state) });
    s.memory = LargeVector<float>(7 * count + hidden, from);
    std::span<float> all(s.memory);
    size_t at = 0;
    for (auto* view : { &s.x, &s.normed, &s.q, &s.k, &s.v, &s.attended, &s.output }) {
        *view = all.subspan(at, count);
        at += count;
    }
    s.hidden = all.subspan(at, hidden);
    // q and k lie side by side: together they hold conv1's CHUNK_FRAMES x state.
    static_assert(CHUNK_FRAMES == 2 * (CHUNK_FRAMES / 2));
    s.conv1 = all.subspan(2 * count, 2 * count);
    return s;
}

void encode(ThreadPool& pool, Model const& model, MelSpectrogram const& mel, int seek, EncoderScratch& s)
{
    convolutions(pool, model, mel, seek, s);
    for (auto const& layer : model.encoder_layers)
        encoder_layer(pool, model, layer, s);
    size_t state = static_cast<size_t>(model.hparams.n_audio_state);
    size_t ctx = CHUNK_FRAMES / 2;
    layer_norm(
        pool, s.x.data(), ctx, state, *model.encoder_ln_post.weight, *model.encoder_ln_post.bias, s.output.data());
}

}
