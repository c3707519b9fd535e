#pragma once

#include "engine/arena.hpp"
#include "engine/hparams.hpp"
#include "engine/mapped_file.hpp"
#include "engine/tensor.hpp"
#include "engine/vocab.hpp"

#include <map>
#include <string>
#include <vector>

namespace tessaryn::engine {

struct LayerNormWeights {
    Tensor const* weight = nullptr;
    Tensor const* bias = nullptr;
};

struct AttentionWeights {
    Tensor const* query_w = nullptr;
    Tensor const* query_b = nullptr;
    Tensor const* key_w = nullptr;
    Tensor const* value_w = nullptr;
    Tensor const* value_b = nullptr;
    Tensor const* out_w = nullptr;
    Tensor const* out_b = nullptr;
};

struct MlpWeights {
    Tensor const* up_w = nullptr;
    Tensor const* up_b = nullptr;
    Tensor const* down_w = nullptr;
    Tensor const* down_b = nullptr;
};

struct EncoderLayer {
    LayerNormWeights attn_ln;
    AttentionWeights attn;
    LayerNormWeights mlp_ln;
    MlpWeights mlp;
};

struct DecoderLayer {
    LayerNormWeights attn_ln;
    AttentionWeights attn;
    LayerNormWeights cross_attn_ln;
    AttentionWeights cross_attn;
    LayerNormWeights mlp_ln;
    MlpWeights mlp;
};

// A loaded model. Vectors, biases and positional embeddings are always f32 in memory;
// matrices keep the file's f32 or f16.
struct Model {
    Hparams hparams;
    int n_fft = 0;
    std::vector<float> mel_filters; // n_mels rows of n_fft
    Vocab vocab;
    MappedFile file; // the file, when tensors are used where they lie in it
    Arena arena; // the tensors' data that is not in the file's mapping
    std::map<std::string, Tensor> tensors;

    Tensor const* conv1_w = nullptr;
    Tensor const* conv1_b = nullptr;
    Tensor const* conv2_w = nullptr;
    Tensor const* conv2_b = nullptr;
    Tensor const* encoder_pos = nullptr;
    LayerNormWeights encoder_ln_post;
    std::vector<EncoderLayer> encoder_layers;

    Tensor const* decoder_pos = nullptr;
    Tensor const* token_embedding = nullptr;
    LayerNormWeights decoder_ln;
    std::vector<DecoderLayer> decoder_layers;
};

}
