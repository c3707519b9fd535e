#pragma once

#include <cstdint>

namespace tessaryn::engine {

// The eleven hyper-parameters at the head of a model file, in file order.
struct Hparams {
    int32_t n_vocab = 0;
    int32_t n_audio_ctx = 0;
    int32_t n_audio_state = 0;
    int32_t n_audio_head = 0;
    int32_t n_audio_layer = 0;
    int32_t n_text_ctx = 0;
    int32_t n_text_state = 0;
    int32_t n_text_head = 0;
    int32_t n_text_layer = 0;
    int32_t n_mels = 0;
    int32_t ftype = 0;
};

inline constexpr float LAYER_NORM_EPS = 1e-5f;

}
