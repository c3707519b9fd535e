// The C interface over the model loader and the transcriber.
#include "engine/whisper.h"

#include "engine/model_loader.hpp"
#include "engine/timings.hpp"
#include "engine/transcriber.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <thread>

struct whisper_context {
    tessaryn::engine::Model model;
    double load_ms = 0;
};

struct whisper_state {
    tessaryn::engine::RunState run;
    double init_ms = 0;
};

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::atomic<tessaryn::engine::RunObserver> run_observer { nullptr };

// Giving back a run's memory takes milliseconds (it lies in tens of thousands of small
// pages) while the caller waits to show the text; a short-lived thread does it instead.
template<typename T> void release_in_background(T* object) noexcept
{
    if (!object)
        return;
    try {
        std::thread([object] { delete object; }).detach();
    } catch (...) {
        delete object;
    }
}

void report(whisper_error* error, std::string_view message)
{
    if (!error)
        return;
    size_t n = std::min(message.size(), sizeof error->message - 1);
    std::memcpy(error->message, message.data(), n);
    error->message[n] = '\0';
}

tessaryn::engine::RunOptions run_options(whisper_context const& ctx, whisper_full_params const& p)
{
    tessaryn::engine::RunOptions o;
    o.n_threads = p.n_threads;
    o.n_max_text_ctx = p.n_max_text_ctx;
    o.offset_ms = std::max(0, p.offset_ms);
    o.duration_ms = std::max(0, p.duration_ms);
    o.no_timestamps = p.no_timestamps;
    o.single_segment = p.single_segment;
    o.max_tokens = p.max_tokens;
    if (p.initial_prompt)
        o.initial_prompt = ctx.model.vocab.tokenize(p.initial_prompt);
    o.suppress_blank = p.suppress_blank;
    o.temperature = p.temperature;
    o.max_initial_ts = p.max_initial_ts;
    o.temperature_inc = p.temperature_inc;
    o.entropy_thold = p.entropy_thold;
    o.logprob_thold = p.logprob_thold;
    o.no_speech_thold = p.no_speech_thold;
    o.best_of = p.greedy.best_of;
    return o;
}

}

extern "C" {

whisper_context_params whisper_context_default_params(void)
{
    return { true, 0, true, false, nullptr };
}

whisper_full_params whisper_full_default_params(whisper_sampling_strategy strategy)
{
    whisper_full_params p {};
    p.strategy = strategy;
    p.n_threads = static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    p.n_max_text_ctx = 16384;
    p.no_context = true;
    p.print_progress = true;
    p.print_timestamps = true;
    p.language = "en";
    p.suppress_blank = true;
    p.max_initial_ts = 1.0f;
    p.length_penalty = -1.0f;
    p.temperature_inc = 0.2f;
    p.entropy_thold = 2.4f;
    p.logprob_thold = -1.0f;
    p.no_speech_thold = 0.6f;
    p.greedy.best_of = 5;
    p.beam_search.beam_size = 5;
    p.beam_search.patience = -1.0f;
    return p;
}

whisper_context* whisper_init_from_file_with_params_no_state(char const* path, whisper_context_params params)
{
    if (!path) {
        report(params.error, "no model path");
        return nullptr;
    }
    try {
        auto started = Clock::now();
        auto model = tessaryn::engine::load_model_file(path);
        if (!model) {
            report(params.error, model.error());
            return nullptr;
        }
        return new whisper_context { std::move(*model), ms_since(started) };
    } catch (std::bad_alloc const&) {
        report(params.error, "out of memory while loading the model");
    } catch (std::exception const& e) {
        report(params.error, e.what());
    }
    return nullptr;
}

whisper_state* whisper_init_state(whisper_context* ctx)
{
    if (!ctx)
        return nullptr;
    try {
        auto started = Clock::now();
        auto* state = new whisper_state { tessaryn::engine::make_run_state(ctx->model) };
        state->init_ms = ms_since(started);
        return state;
    } catch (std::exception const&) {
        return nullptr;
    }
}

int whisper_full_with_state(
    whisper_context* ctx, whisper_state* state, whisper_full_params params, float const* samples, int n_samples)
{
    if (!ctx || !state || (!samples && n_samples > 0) || n_samples < 0)
        return WHISPER_ERROR_INVALID_ARGUMENT;
    if (params.strategy != WHISPER_SAMPLING_GREEDY)
        return WHISPER_ERROR_UNSUPPORTED;
    if (params.language && std::string_view(params.language) != "en" && std::string_view(params.language) != "auto")
        return WHISPER_ERROR_UNSUPPORTED;
    try {
        auto options = run_options(*ctx, params);
        tessaryn::engine::transcribe(ctx->model, state->run, options, { samples, static_cast<size_t>(n_samples) });
        if (auto observer = run_observer.load())
            observer({ ctx->load_ms, state->init_ms, state->run.timings });
        return WHISPER_OK;
    } catch (std::exception const&) {
        state->run.segments.clear();
        return WHISPER_ERROR_INTERNAL;
    }
}

int whisper_full_n_segments_from_state(whisper_state* state)
{
    return state ? static_cast<int>(state->run.segments.size()) : 0;
}

static tessaryn::engine::Segment const* segment_at(whisper_state* state, int i)
{
    if (!state || i < 0 || static_cast<size_t>(i) >= state->run.segments.size())
        return nullptr;
    return &state->run.segments[static_cast<size_t>(i)];
}

char const* whisper_full_get_segment_text_from_state(whisper_state* state, int i_segment)
{
    auto const* segment = segment_at(state, i_segment);
    return segment ? segment->text.c_str() : nullptr;
}

int64_t whisper_full_get_segment_t0_from_state(whisper_state* state, int i_segment)
{
    auto const* segment = segment_at(state, i_segment);
    return segment ? segment->t0 : -1;
}

int64_t whisper_full_get_segment_t1_from_state(whisper_state* state, int i_segment)
{
    auto const* segment = segment_at(state, i_segment);
    return segment ? segment->t1 : -1;
}

void whisper_free_state(whisper_state* state)
{
    release_in_background(state);
}

void whisper_free(whisper_context* ctx)
{
    release_in_background(ctx);
}
}

namespace tessaryn::engine {

Timings const& timings_of(whisper_state const* state)
{
    return state->run.timings;
}

void set_run_observer(RunObserver observer) noexcept
{
    run_observer.store(observer);
}

}
