#include "engine/encoder.hpp"

#include "engine/decoder.hpp"

#include "engine/mel.hpp"
#include "engine/model.hpp"
#include "engine/stage_times.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cassert>

namespace tessaryn::engine {

namespace {

    // im2col for a kernel-3, padding-1 convolution: row t holds input[stride*t + j - 1][c]
    // at column c * 3 + j (zero outside the input), so the kernel (out x in x 3) is a plain
    // matrix. The input is read a row at a time, as it lies.
    void unfold_rows(
        ThreadPool& pool, float const* input, size_t n_in, size_t channels, size_t stride, std::span<float> out)
    {
        size_t n_out = n_in / stride;
        assert(out.size() >= n_out * channels * 3);
        pool.run_ranges(n_out, [&](size_t first, size_t end) {
            for (size_t t = first; t < end; ++t) {
                float* row = out.data() + t * channels * 3;
                for (size_t j = 0; j < 3; ++j) {
                    auto source = static_cast<long>(stride * t + j) - 1;
                    if (source < 0 || static_cast<size_t>(source) >= n_in) {
                        for (size_t c = 0; c < channels; ++c)
                            row[c * 3 + j] = 0.0f;
                        continue;
                    }
                    float const* in = input + static_cast<size_t>(source) * channels;
                    for (size_t c = 0; c < channels; ++c)
                        row[c * 3 + j] = in[c];
                }
            }
        });
    }

    // The same for the spectrogram's CHUNK_FRAMES frames from `seek` (channels are its
    // bands, which it holds band by band): a range of rows band by band, so each band's
    // frames are read in order.
    void unfold_mel(ThreadPool& pool, MelSpectrogram const& mel, int seek, size_t n_mels, std::span<float> out)
    {
        size_t n = CHUNK_FRAMES;
        assert(out.size() >= n * n_mels * 3);
        pool.run_ranges(n, [&](size_t first, size_t end) {
            for (size_t band = 0; band < n_mels; ++band)
                for (size_t t = first; t < end; ++t) {
                    float* cell = out.data() + t * n_mels * 3 + band * 3;
                    for (size_t j = 0; j < 3; ++j) {
                        auto source = static_cast<long>(t + j) - 1;
                        cell[j] = source >= 0 && static_cast<size_t>(source) < n
                            ? mel.at(static_cast<int>(band), seek + static_cast<int>(source))
                            : 0.0f;
                    }
                }
        });
    }

    void convolutions(ThreadPool& pool, Model const& model, MelSpectrogram const& mel, int seek, EncoderScratch& s)
    {
        size_t state = static_cast<size_t>(model.hparams.n_audio_state);
        size_t n_mels = static_cast<size_t>(model.hparams.n_mels);
        unfold_mel(pool, mel, seek, n_mels, s.hidden);
        MatrixView conv1 = conv_matrix(*model.conv1_w);
        GemmOutput gelu1 {
            .cols = state, .dst = s.conv1.data(), .ld = state, .bias = model.conv1_b->f32(), .gelu = true
        };
        linear(pool, s.workspace, s.hidden.data(), CHUNK_FRAMES, std::span(&conv1, 1), std::span(&gelu1, 1));
        unfold_rows(pool, s.conv1.data(), CHUNK_FRAMES, state, 2, s.hidden);
        MatrixView conv2 = conv_matrix(*model.conv2_w);
        GemmOutput gelu2 { .cols = state,
            .dst = s.x.data(),
            .ld = state,
            .bias = model.conv2_b->f32(),
            .gelu = true,
            .add = model.encoder_pos->f32() };
        linear(pool, s.workspace, s.hidden.data(), CHUNK_FRAMES / 2, std::span(&conv2, 1), std::span(&gelu2, 1));
    }

    // x += attention(LN(x)): the three projections in one pass, the queries scaled and the
    // keys and values stored as the attention reads them; the output projection adds
    // itself to x.
    void self_attention(
        ThreadPool& pool, Model const& model, EncoderLayer const& layer, EncoderScratch& s, StageClock& clock)
    {
        auto state = static_cast<size_t>(model.hparams.n_audio_state);
        auto n_head = static_cast<size_t>(model.hparams.n_audio_head);
        size_t ctx = CHUNK_FRAMES / 2;
        size_t head_dim = state / n_head;
        AttentionInputs kv = attention_inputs(s.hidden, ctx, state, n_head);
        layer_norm(pool, s.x.data(), ctx, state, *layer.attn_ln.weight, *layer.attn_ln.bias, s.normed.data());
        MatrixView const qkv[]
            = { matrix(*layer.attn.query_w), matrix(*layer.attn.key_w), matrix(*layer.attn.value_w) };
        GemmOutput const outputs[] = {
            { .cols = state,
                .dst = s.q.data(),
                .ld = state,
                .bias = layer.attn.query_b->f32(),
                .scale = attention_scale(head_dim) },
            { .cols = state,
                .store = GemmOutput::Store::KeyPanels,
                .dst = kv.keys,
                .head_dim = head_dim,
                .n_rows = ctx },
            { .cols = state,
                .store = GemmOutput::Store::ValuePanels,
                .dst = kv.values,
                .head_dim = head_dim,
                .n_rows = ctx,
                .bias = layer.attn.value_b->f32() },
        };
        linear(pool, s.workspace, s.normed.data(), ctx, qkv, outputs);
        clock.lap(Stage::EncoderProjections);
        fused_attention(pool, s.q.data(), kv, ctx, state, n_head, s.attended.data());
        clock.lap(Stage::EncoderAttention);
        MatrixView out = matrix(*layer.attn.out_w);
        GemmOutput residual { .cols = state,
            .store = GemmOutput::Store::AddToRows,
            .dst = s.x.data(),
            .ld = state,
            .bias = layer.attn.out_b->f32() };
        linear(pool, s.workspace, s.attended.data(), ctx, std::span(&out, 1), std::span(&residual, 1));
        clock.lap(Stage::EncoderProjections);
    }

    // x += MLP(LN(x)); the down projection's packed weights take the hidden buffer, which
    // the fused MLP leaves free.
    void mlp(ThreadPool& pool, Model const& model, EncoderLayer const& layer, EncoderScratch& s)
    {
        auto state = static_cast<size_t>(model.hparams.n_audio_state);
        size_t ctx = CHUNK_FRAMES / 2;
        layer_norm(pool, s.x.data(), ctx, state, *layer.mlp_ln.weight, *layer.mlp_ln.bias, s.normed.data());
        MatrixView const up = matrix(*layer.mlp.up_w);
        MatrixView const down = matrix(*layer.mlp.down_w);
        s.workspace.packed.resize(packed_size(std::span(&up, 1)));
        Panels up_panels = pack_weights(pool, std::span(&up, 1), s.workspace.packed.data());
        assert(s.hidden.size() >= packed_size(std::span(&down, 1)));
        Panels down_panels = pack_weights(pool, std::span(&down, 1), s.hidden.data());
        engine::mlp(pool, s.normed.data(), ctx, up_panels, layer.mlp.up_b->f32(), down_panels, layer.mlp.down_b->f32(),
            s.x.data());
    }

}

EncoderScratch make_encoder_scratch(Model const& model, Arena* arena)
{
    auto state = static_cast<size_t>(model.hparams.n_audio_state);
    auto n_mels = static_cast<size_t>(model.hparams.n_mels);
    size_t ctx = CHUNK_FRAMES / 2;
    MatrixView const conv1 = conv_matrix(*model.conv1_w);
    MatrixView const conv2 = conv_matrix(*model.conv2_w);
    size_t packed = std::max(packed_size(std::span(&conv1, 1)), packed_size(std::span(&conv2, 1)));
    for (auto const& layer : model.encoder_layers) {
        MatrixView const qkv[]
            = { matrix(*layer.attn.query_w), matrix(*layer.attn.key_w), matrix(*layer.attn.value_w) };
        packed = std::max(packed, packed_size(qkv));
        for (Tensor const* w : { layer.attn.out_w, layer.mlp.up_w, layer.mlp.down_w }) {
            MatrixView const one = matrix(*w);
            packed = std::max(packed, packed_size(std::span(&one, 1)));
        }
    }
    // The decoder's packed cross-attention weights take it once the encoder is done.
    packed = std::max(packed, cross_cache_scratch_size(model));
    LargeAllocator<float> from(arena);
    EncoderScratch s;
    s.workspace.packed = LargeVector<float>(packed, from);

    size_t count = ctx * state;
    // The convolutions' unfolded input, the attention's keys and values and the MLP's
    // packed down projection take turns in hidden.
    MatrixView const down = matrix(*model.encoder_layers.front().mlp.down_w);
    size_t hidden = std::max({ size_t { CHUNK_FRAMES } * n_mels * 3, count * 3,
        attention_scratch_size(ctx, state, static_cast<size_t>(model.hparams.n_audio_head)),
        packed_size(std::span(&down, 1)) });
    // The decoder's caches take x, normed, q, attended and hidden from the start, all
    // written by the encoder already: the cross-attention caches, which a window writes
    // whole, then the self-attention caches, whose first positions get what is left.
    size_t spare = std::max(4 * count + hidden, cross_caches_size(model) + self_caches_size(model));
    s.memory = LargeVector<float>(spare + count, from);
    std::span<float> all(s.memory);
    size_t at = 0;
    for (auto* view : { &s.x, &s.normed, &s.q, &s.attended, &s.hidden }) {
        *view = all.subspan(at, view == &s.hidden ? hidden : count);
        at += view->size();
    }
    s.spare = all.subspan(0, spare);
    s.output = all.subspan(spare, count);
    // q and attended lie side by side: together they hold conv1's CHUNK_FRAMES x state.
    static_assert(CHUNK_FRAMES == 2 * (CHUNK_FRAMES / 2));
    s.conv1 = all.subspan(2 * count, 2 * count);
    return s;
}

void encode(ThreadPool& pool, Model const& model, MelSpectrogram const& mel, int seek, EncoderScratch& s)
{
    StageClock clock(s.times);
    convolutions(pool, model, mel, seek, s);
    clock.lap(Stage::Convolutions);
    for (auto const& layer : model.encoder_layers) {
        self_attention(pool, model, layer, s, clock);
        mlp(pool, model, layer, s);
        clock.lap(Stage::EncoderMlp);
    }
    size_t state = static_cast<size_t>(model.hparams.n_audio_state);
    size_t ctx = CHUNK_FRAMES / 2;
    layer_norm(
        pool, s.x.data(), ctx, state, *model.encoder_ln_post.weight, *model.encoder_ln_post.bias, s.output.data());
    clock.lap(Stage::EncoderProjections);
}

}
