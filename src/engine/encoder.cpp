#include "engine/encoder.hpp"

#include "engine/mel.hpp"
#include "engine/model.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>

namespace tessaryn::engine {

namespace {

// im2col for a kernel-3, padding-1 convolution: row t holds input[stride*t + j - 1][c]
// at column c * 3 + j, so the kernel (out x in x 3) is a plain matrix.
template<typename Input>
void unfold(ThreadPool& pool, Input input, size_t n_in, size_t channels, size_t stride, LargeVector<float>& out)
{
    size_t n_out = n_in / stride;
    out.resize(n_out * channels * 3);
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
    s.conv1.resize(size_t { CHUNK_FRAMES } * state);
    linear(pool, s.workspace, s.hidden.data(), CHUNK_FRAMES, conv_matrix(*model.conv1_w), model.conv1_b,
        s.conv1.data());
    gelu_in_place(pool, s.conv1.data(), s.conv1.size());
    unfold(
        pool, [&](size_t t, size_t c) { return s.conv1[t * state + c]; }, CHUNK_FRAMES, state, 2, s.hidden);
    size_t ctx = CHUNK_FRAMES / 2;
    s.x.resize(ctx * state);
    linear(pool, s.workspace, s.hidden.data(), ctx, conv_matrix(*model.conv2_w), model.conv2_b, s.x.data());
    gelu_in_place(pool, s.x.data(), s.x.size());
    add_in_place(pool, s.x.data(), model.encoder_pos->f32(), s.x.size());
}

void encoder_layer(ThreadPool& pool, Model const& model, EncoderLayer const& layer, EncoderScratch& s)
{
    size_t state = static_cast<size_t>(model.hparams.n_audio_state);
    size_t ctx = CHUNK_FRAMES / 2;
    size_t count = ctx * state;
    s.normed.resize(count);
    s.q.resize(count);
    s.k.resize(count);
    s.v.resize(count);
    s.attended.resize(count);
    layer_norm(pool, s.x.data(), ctx, state, *layer.attn_ln.weight, *layer.attn_ln.bias, s.normed.data());
    linear(pool, s.workspace, s.normed.data(), ctx, matrix(*layer.attn.query_w), layer.attn.query_b, s.q.data());
    linear(pool, s.workspace, s.normed.data(), ctx, matrix(*layer.attn.key_w), nullptr, s.k.data());
    linear(pool, s.workspace, s.normed.data(), ctx, matrix(*layer.attn.value_w), layer.attn.value_b, s.v.data());
    fused_attention(pool, s.attention, s.q.data(), s.k.data(), s.v.data(), ctx, state,
        static_cast<size_t>(model.hparams.n_audio_head), s.attended.data());
    linear(pool, s.workspace, s.attended.data(), ctx, matrix(*layer.attn.out_w), layer.attn.out_b, s.normed.data());
    add_in_place(pool, s.x.data(), s.normed.data(), count);

    layer_norm(pool, s.x.data(), ctx, state, *layer.mlp_ln.weight, *layer.mlp_ln.bias, s.normed.data());
    s.hidden.resize(count * 4);
    linear(pool, s.workspace, s.normed.data(), ctx, matrix(*layer.mlp.up_w), layer.mlp.up_b, s.hidden.data());
    gelu_in_place(pool, s.hidden.data(), s.hidden.size());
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
    auto buffer = [&](size_t count) { return LargeVector<float>(count, from); };
    EncoderScratch s;
    s.workspace.packed = buffer(packed);
    s.attention = make_attention_scratch(ctx, state, static_cast<size_t>(model.hparams.n_audio_head), arena);
    s.conv1 = buffer(size_t { CHUNK_FRAMES } * state);
    for (auto* v : { &s.x, &s.normed, &s.q, &s.k, &s.v, &s.attended, &s.output })
        *v = buffer(ctx * state);
    // The convolutions' unfolded input shares the MLP's buffer.
    s.hidden = buffer(std::max({ ctx * state * 4, size_t { CHUNK_FRAMES } * n_mels * 3, ctx * state * 3 }));
    return s;
}

void encode(ThreadPool& pool, Model const& model, MelSpectrogram const& mel, int seek, EncoderScratch& s)
{
    convolutions(pool, model, mel, seek, s);
    for (auto const& layer : model.encoder_layers)
        encoder_layer(pool, model, layer, s);
    size_t state = static_cast<size_t>(model.hparams.n_audio_state);
    size_t ctx = CHUNK_FRAMES / 2;
    s.output.resize(ctx * state);
    layer_norm(pool, s.x.data(), ctx, state, *model.encoder_ln_post.weight, *model.encoder_ln_post.bias,
        s.output.data());
}

}
