#pragma once

#include "engine/decoder.hpp"
#include "engine/encoder.hpp"
#include "engine/stage_times.hpp"
#include "engine/vocab.hpp"

#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace tessaryn::engine {

struct Model;

struct Segment {
    int64_t t0 = 0; // 10 ms units
    int64_t t1 = 0;
    std::string text;
};

struct Timings {
    double mel_ms = 0;
    double encode_ms = 0;
    double first_encode_ms = 0; // of the first window, whose buffers are the run's fresh memory
    double decode_ms = 0;
    double prompt_ms = 0; // of decode_ms, the passes over each window's prompt
    double filter_ms = 0; // of decode_ms, filtering the logits and picking each token
    int n_decoded = 0; // decoder steps over sampled tokens
    int n_windows = 0;
    double encode_flops = 0; // the arithmetic of the encoder windows run (see costs.hpp)
    double decode_bytes = 0; // what the decoder passes read
    StageTimes stages; // encode_ms and decode_ms, stage by stage
};

struct RunOptions {
    int n_threads = 4;
    int n_max_text_ctx = 16384;
    int offset_ms = 0;
    int duration_ms = 0;
    bool no_timestamps = false;
    bool single_segment = false;
    int max_tokens = 0;
    std::vector<Token> initial_prompt;
    bool suppress_blank = true;
    float temperature = 0.0f;
    float max_initial_ts = 1.0f;
    float temperature_inc = 0.2f;
    float entropy_thold = 2.4f;
    float logprob_thold = -1.0f;
    float no_speech_thold = 0.6f;
    int best_of = 1;
};

// Decoding state of one context: encoder and decoder buffers, results of the last run.
struct RunState {
    // The buffers of fixed size, faulted in at once; the self-attention caches of a
    // model too large for them to share the encoder's buffers, faulted in as they fill.
    // Declared first, freed last.
    std::unique_ptr<Arena> arena;
    std::unique_ptr<Arena> growing;
    EncoderScratch encoder;
    DecoderState decoder;
    // Every sampled token of every run on this state draws from this one generator, so
    // a fallback attempt does not repeat the draws of the attempt before it.
    std::mt19937 rng { 0 };
    std::vector<Segment> segments;
    Timings timings;
};

// A state with every buffer of fixed size allocated and faulted in at once: a run
// then touches little fresh memory, which is slow to fault in. The decoder's caches
// live in the encoder's buffers, which nothing uses while the decoder runs and which the
// encoder has just written (where a model's self-attention caches outgrow them, they
// fault in as they fill: a window fills a few pages of them, not the megabytes).
[[nodiscard]] RunState make_run_state(Model const& model);

// Recognises a whole clip of 16 kHz mono samples window by window into state.segments.
void transcribe(Model const& model, RunState& state, RunOptions const& options, std::span<float const> samples);

}
