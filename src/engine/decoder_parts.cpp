#include "engine/decoder_parts.hpp"

#include "engine/attention.hpp"
#include "engine/buffer.hpp"
#include "engine/kernels.hpp"
#include "engine/model.hpp"

#include <algorithm>

namespace tessaryn::engine {

namespace {

    // x[i] /= divisor, eight at a time so that the compiler's vectoriser takes it: the
    // quotients are the same, each rounded once.
    void divide(float* __restrict x, float divisor, size_t n)
    {
        constexpr size_t LANES = 8;
        size_t j = 0;
        for (; j + LANES <= n; j += LANES)
            for (size_t i = 0; i < LANES; ++i)
                x[j + i] /= divisor;
        for (; j < n; ++j)
            x[j] /= divisor;
    }

}

DecoderDims decoder_dims(Model const& model)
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

void attend_cached(DecoderDims const& d, float const* q, float const* keys, float const* values, size_t stride,
    size_t n_keys, float* scores, float* out)
{
    auto const& kern = kernels::active();
    for (size_t j = 0; j < n_keys; ++j)
        scores[j] = kern.dot_f32(keys + j * stride, q, d.head_dim);
    float max = kern.max_of(scores, n_keys);
    float sum = kern.exp_sum(scores, n_keys, max);
    std::fill(out, out + d.head_dim, 0.0f);
    for (size_t j = 0; j < n_keys; ++j)
        kern.axpy(scores[j] / sum, values + j * stride, out, d.head_dim);
}

void attend_cross(
    DecoderDims const& d, float const* q, DecoderLayerCache const& cache, size_t head, float* scores, float* out)
{
    auto const& kern = kernels::active();
    kern.dot_f16_rows(
        cache.cross_keys.data() + head * d.audio_ctx * d.head_dim, d.head_dim, q, d.head_dim, d.audio_ctx, scores);
    float max = kern.max_of(scores, d.audio_ctx);
    float sum = kern.exp_sum(scores, d.audio_ctx, max);
    divide(scores, sum, d.audio_ctx);
    kern.dot_f16_rows(cache.cross_values_t.data() + head * d.head_dim * d.audio_ctx, d.audio_ctx, scores, d.audio_ctx,
        d.head_dim, out);
}

void attend_cross_rows(
    DecoderDims const& d, float const* q, size_t n, DecoderLayerCache const& cache, size_t head, float* out)
{
    auto const& kern = kernels::active();
    constexpr size_t NR = kernels::GEMM_NR;
    thread_local LargeVector<float> inputs;
    inputs.resize(head_inputs_size(d.audio_ctx, d.head_dim));
    uint16_t const* keys = cache.cross_keys.data() + head * d.audio_ctx * d.head_dim;
    uint16_t const* values_t = cache.cross_values_t.data() + head * d.head_dim * d.audio_ctx;
    size_t key_panels = (d.audio_ctx + NR - 1) / NR;
    for (size_t p = 0; p < key_panels; ++p)
        kern.pack_panel_f16(keys + p * NR * d.head_dim, d.head_dim, std::min(NR, d.audio_ctx - p * NR), d.head_dim,
            inputs.data() + p * NR * d.head_dim);
    float* value_panels = inputs.data() + key_panels * NR * d.head_dim;
    for (size_t p = 0; p * NR < d.head_dim; ++p)
        kern.pack_panel_f16(values_t + p * NR * d.audio_ctx, d.audio_ctx, std::min(NR, d.head_dim - p * NR),
            d.audio_ctx, value_panels + p * NR * d.audio_ctx);
    attend_head(q, n, inputs.data(), d.audio_ctx, d.state, d.n_head, head, out);
}

}
