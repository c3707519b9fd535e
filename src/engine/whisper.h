#pragma once

// The engine's C interface: load a model, create a decoding state, run a whole clip,
// read the segments.
//
//     struct whisper_context* ctx = whisper_init_from_file_with_params_no_state(path,
//     whisper_context_default_params()); struct whisper_state* state = whisper_init_state(ctx); struct
//     whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY); if
//     (whisper_full_with_state(ctx, state, params, samples, n_samples) == 0)
//         for (int i = 0; i < whisper_full_n_segments_from_state(state); ++i)
//             puts(whisper_full_get_segment_text_from_state(state, i));
//     whisper_free_state(state);
//     whisper_free(ctx);

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WHISPER_SAMPLE_RATE 16000

struct whisper_context;
struct whisper_state;

// Why a load failed, filled in when the caller passes one.
struct whisper_error {
    char message[256];
};

struct whisper_context_params {
    bool use_gpu; // accepted and ignored: the engine runs on the CPU
    int gpu_device;
    bool flash_attn; // accepted; the encoder always uses its fused attention
    bool dtw_token_timestamps;
    struct whisper_error* error; // optional
};

enum whisper_sampling_strategy {
    WHISPER_SAMPLING_GREEDY = 0,
    WHISPER_SAMPLING_BEAM_SEARCH = 1,
};

// Return codes of whisper_full_with_state.
enum whisper_full_result {
    WHISPER_OK = 0,
    WHISPER_ERROR_INVALID_ARGUMENT = -1,
    WHISPER_ERROR_BAD_PROMPT = -2,
    WHISPER_ERROR_UNSUPPORTED = -3,
    WHISPER_ERROR_INTERNAL = -4,
};

struct whisper_full_params {
    enum whisper_sampling_strategy strategy;
    int n_threads;
    int n_max_text_ctx;
    int offset_ms;
    int duration_ms;
    bool translate;
    bool no_context; // accepted: a run never inherits an earlier one's tokens; its own windows prompt each other
    bool no_timestamps;
    bool single_segment;
    bool print_special;
    bool print_progress;
    bool print_realtime;
    bool print_timestamps;
    bool token_timestamps;
    int max_len;
    int max_tokens;
    int audio_ctx;
    char const* initial_prompt;
    char const* language;
    bool detect_language;
    bool suppress_blank;
    bool suppress_non_speech;
    float temperature;
    float max_initial_ts;
    float length_penalty;
    float temperature_inc;
    float entropy_thold;
    float logprob_thold;
    float no_speech_thold;
    struct {
        int best_of;
    } greedy;
    struct {
        int beam_size;
        float patience;
    } beam_search;
};

struct whisper_context_params whisper_context_default_params(void);
struct whisper_full_params whisper_full_default_params(enum whisper_sampling_strategy strategy);

// Null when the file cannot be read or is not a valid model (see params.error).
struct whisper_context* whisper_init_from_file_with_params_no_state(
    char const* path, struct whisper_context_params params);
struct whisper_state* whisper_init_state(struct whisper_context* ctx);

// Recognises 16 kHz mono samples; 0 on success, a negative whisper_full_result otherwise.
int whisper_full_with_state(struct whisper_context* ctx, struct whisper_state* state, struct whisper_full_params params,
    float const* samples, int n_samples);

int whisper_full_n_segments_from_state(struct whisper_state* state);
char const* whisper_full_get_segment_text_from_state(struct whisper_state* state, int i_segment);
// Segment bounds in units of 10 ms.
int64_t whisper_full_get_segment_t0_from_state(struct whisper_state* state, int i_segment);
int64_t whisper_full_get_segment_t1_from_state(struct whisper_state* state, int i_segment);

// Both return at once: the memory is given back on a short-lived thread of its own.
void whisper_free_state(struct whisper_state* state);
void whisper_free(struct whisper_context* ctx);

#ifdef __cplusplus
}
#endif
