#include "engine/costs.hpp"

#include "engine/model.hpp"

#include <cstdint>

namespace tessaryn::engine {

namespace {

    double bytes_of(Tensor const* t)
    {
        return t ? static_cast<double>(t->data.size()) : 0.0;
    }

    double bytes_of(AttentionWeights const& w)
    {
        return bytes_of(w.query_w) + bytes_of(w.key_w) + bytes_of(w.value_w) + bytes_of(w.out_w);
    }

}

double encoder_flops(Model const& model)
{
    auto const& h = model.hparams;
    double ctx = h.n_audio_ctx;
    double state = h.n_audio_state;
    double flops = 2.0 * (2 * ctx) * (h.n_mels * 3.0) * state; // conv1, over twice the positions
    flops += 2.0 * ctx * (state * 3.0) * state; // conv2
    double projections = 4 * ctx * state * state; // query, key, value, out
    double mlp = 2 * ctx * state * (4 * state);
    double attention = 2 * ctx * ctx * state; // scores and weighted values, all heads together
    flops += 2.0 * h.n_audio_layer * (projections + mlp + attention);
    flops += 2.0 * h.n_text_layer * (2 * ctx * state * h.n_text_state); // cross-attention keys and values
    return flops;
}

double decoder_bytes(Model const& model, size_t n_keys)
{
    auto const& h = model.hparams;
    double bytes = bytes_of(model.token_embedding);
    for (auto const& layer : model.decoder_layers) {
        // The cross-attention keys and values come from the caches, not their weights.
        bytes += bytes_of(layer.attn) + bytes_of(layer.cross_attn.query_w) + bytes_of(layer.cross_attn.out_w);
        bytes += bytes_of(layer.mlp.up_w) + bytes_of(layer.mlp.down_w);
    }
    double per_layer_caches = 2.0 * h.n_audio_ctx * h.n_text_state * sizeof(uint16_t)
        + 2.0 * static_cast<double>(n_keys) * h.n_text_state * sizeof(float);
    return bytes + per_layer_caches * h.n_text_layer;
}

}
