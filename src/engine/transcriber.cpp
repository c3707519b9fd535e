#include "engine/transcriber.hpp"

#include "engine/costs.hpp"
#include "engine/kernels.hpp"
#include "engine/logit_filter.hpp"
#include "engine/mel.hpp"
#include "engine/model.hpp"
#include "engine/page_warmer.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>

namespace tessaryn::engine {

namespace {

    constexpr int MIN_WINDOW_FRAMES = 10; // 100 ms
    constexpr int CONTEXT_FRAMES_FLOOR = 500; // context is dropped when less than 5 s remain
    constexpr int ENTROPY_WINDOW = 32;

    using Clock = std::chrono::steady_clock;

    double elapsed_ms(Clock::time_point since)
    {
        return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
    }

    struct Attempt {
        std::vector<Token> tokens; // without the end of text
        Token first_timestamp = 0; // the most probable timestamp at the first step
        double sum_logprob = 0.0;
        int n_sampled = 0;
        float no_speech_prob = 0.0f;
        bool failed = false;

        [[nodiscard]] double avg_logprob() const { return n_sampled ? sum_logprob / n_sampled : 0.0; }
    };

    struct Window {
        int seek = 0;
        int seek_end = 0;
    };

    // Everything one window's attempts share.
    struct Context {
        ThreadPool& pool;
        Model const& model;
        RunState& state;
        RunOptions const& options;
        bool no_timestamps;
    };

    float no_speech_probability(std::span<float const> logits, Token nosp, ThreadPool& pool)
    {
        float max = kernels::active().max_of(logits.data(), logits.size());
        double sum = sum_of_exponentials(logits, max, &pool);
        return static_cast<float>(std::exp(static_cast<double>(logits[static_cast<size_t>(nosp)] - max)) / sum);
    }

    Token pick(std::vector<float> const& logprobs, std::mt19937* rng)
    {
        if (!rng) {
            // The first of the largest, as std::max_element finds it.
            float best = kernels::active().max_of(logprobs.data(), logprobs.size());
            return static_cast<Token>(std::find(logprobs.begin(), logprobs.end(), best) - logprobs.begin());
        }
        thread_local std::vector<double> weights;
        weights.resize(logprobs.size());
        for (size_t id = 0; id < logprobs.size(); ++id)
            weights[id] = std::exp(static_cast<double>(logprobs[id])); // a suppressed token weighs 0
        std::discrete_distribution<Token> distribution(weights.begin(), weights.end());
        return distribution(*rng);
    }

    Token most_probable_timestamp(std::vector<float> const& logprobs, Token begin)
    {
        return static_cast<Token>(std::max_element(logprobs.begin() + begin, logprobs.end()) - logprobs.begin());
    }

    // Entropy (nats) of the token counts among the last tokens: a loop repeats few tokens.
    double tail_entropy(std::vector<Token> const& tokens)
    {
        std::map<Token, int> counts;
        for (size_t i = tokens.size() - ENTROPY_WINDOW; i < tokens.size(); ++i)
            ++counts[tokens[i]];
        double entropy = 0.0;
        for (auto const& [token, count] : counts) {
            double p = static_cast<double>(count) / ENTROPY_WINDOW;
            entropy -= p * std::log(p);
        }
        return entropy;
    }

    std::vector<Token> build_prompt(Context const& c, std::vector<Token> const& past, float temperature)
    {
        SpecialTokens const& sp = c.model.vocab.special();
        std::vector<Token> prompt;
        size_t limit = static_cast<size_t>(std::min(c.options.n_max_text_ctx, c.model.hparams.n_text_ctx / 2 - 1));
        if (!past.empty() && temperature < 0.5f && limit > 0) {
            prompt.push_back(sp.prev);
            size_t n = std::min(limit, past.size());
            prompt.insert(prompt.end(), past.end() - static_cast<long>(n), past.end());
        }
        prompt.push_back(sp.sot);
        if (c.model.vocab.is_multilingual()) {
            prompt.push_back(sp.first_language); // "en"
            prompt.push_back(sp.transcribe);
        }
        if (c.no_timestamps)
            prompt.push_back(sp.not_timestamps);
        return prompt;
    }

    struct StepOutcome {
        bool stop = false;
        bool saw_timestamp = false;
        int seek_delta = 0;
    };

    StepOutcome take_token(Context const& c, Window const& w, Token token, Attempt& attempt, StepOutcome outcome)
    {
        SpecialTokens const& sp = c.model.vocab.special();
        if (token == sp.eot) {
            outcome.stop = true;
            return outcome;
        }
        attempt.tokens.push_back(token);
        if (token >= sp.timestamp_begin) {
            outcome.saw_timestamp = true;
            outcome.seek_delta = 2 * (token - sp.timestamp_begin);
            if (w.seek + outcome.seek_delta >= w.seek_end)
                outcome.stop = true;
        }
        int text_tokens = static_cast<int>(
            std::count_if(attempt.tokens.begin(), attempt.tokens.end(), [&](Token t) { return t < sp.eot; }));
        if (c.options.max_tokens > 0 && text_tokens >= c.options.max_tokens)
            outcome.stop = true;
        return outcome;
    }

    Attempt run_attempt(
        Context const& c, Window const& w, std::vector<Token> const& prompt, float temperature, std::mt19937* rng)
    {
        auto& decoder = c.state.decoder;
        Attempt attempt;
        FilterOptions filter { temperature, c.no_timestamps, c.options.suppress_blank,
            static_cast<int>(std::lround(c.options.max_initial_ts / 0.02f)) };
        decoder.n_past = 0;
        auto started = Clock::now();
        decode(c.pool, c.model, prompt, decoder);
        c.state.timings.prompt_ms += elapsed_ms(started);
        c.state.timings.decode_bytes += decoder_bytes(c.model, prompt.size());
        attempt.no_speech_prob = no_speech_probability(decoder.logits, c.model.vocab.special().nosp, c.pool);
        int max_steps = std::min(
            c.model.hparams.n_text_ctx / 2 - 4, c.model.hparams.n_text_ctx - static_cast<int>(prompt.size()));
        StepOutcome outcome;
        std::vector<float> logprobs;
        int step = 0;
        for (; step < max_steps; ++step) {
            started = Clock::now();
            filter_logits(decoder.logits, attempt.tokens, c.model.vocab, filter, &c.pool, logprobs);
            Token token = pick(logprobs, rng);
            c.state.timings.filter_ms += elapsed_ms(started);
            if (step == 0)
                attempt.first_timestamp = most_probable_timestamp(logprobs, c.model.vocab.special().timestamp_begin);
            attempt.sum_logprob += logprobs[static_cast<size_t>(token)];
            ++attempt.n_sampled;
            outcome = take_token(c, w, token, attempt, outcome);
            if (outcome.stop)
                break;
            Token const next[] = { token };
            decode(c.pool, c.model, next, decoder);
            ++c.state.timings.n_decoded;
            c.state.timings.decode_bytes += decoder_bytes(c.model, static_cast<size_t>(decoder.n_past));
        }
        if (step == max_steps && (!outcome.saw_timestamp || outcome.seek_delta < 1500))
            attempt.failed = true;
        if (attempt.tokens.size() > ENTROPY_WINDOW && tail_entropy(attempt.tokens) < c.options.entropy_thold)
            attempt.failed = true;
        if (attempt.avg_logprob() < c.options.logprob_thold && attempt.no_speech_prob < c.options.no_speech_thold)
            attempt.failed = true;
        return attempt;
    }

    // Sampling runs best_of decoders one after another, all drawing from the state's
    // generator; greedy runs one.
    Attempt best_attempt(Context const& c, Window const& w, std::vector<Token> const& prompt, float temperature)
    {
        if (temperature <= 0.0f)
            return run_attempt(c, w, prompt, temperature, nullptr);
        Attempt best;
        double best_score = -INFINITY;
        for (int i = 0; i < std::max(1, c.options.best_of); ++i) {
            Attempt attempt = run_attempt(c, w, prompt, temperature, &c.state.rng);
            double score = attempt.avg_logprob(); // length penalty -1: plain length normalisation
            if (i == 0 || (!attempt.failed && (best.failed || score > best_score))) {
                best_score = score;
                best = std::move(attempt);
            }
        }
        return best;
    }

    Attempt decode_window(Context const& c, Window const& w, std::vector<Token> const& past)
    {
        Attempt attempt;
        for (float t = c.options.temperature;; t += c.options.temperature_inc) {
            bool last = c.options.temperature_inc <= 0.0f || t + c.options.temperature_inc > 1.0f + 1e-6f;
            attempt = best_attempt(c, w, build_prompt(c, past, t), t);
            if (!attempt.failed || last)
                return attempt;
        }
    }

    std::string token_text(Vocab const& vocab, Token token)
    {
        return token < vocab.special().eot ? vocab.text(token) : std::string();
    }

    // Each timestamp closes the segment before it; text after the last one runs to `end`.
    // A window that opens with text starts at the timestamp its first step found likeliest.
    void split_segments(
        Context const& c, Window const& w, std::vector<Token> const& tokens, Token first_timestamp, int end)
    {
        Vocab const& vocab = c.model.vocab;
        Token begin = vocab.special().timestamp_begin;
        int64_t t0 = w.seek + 2 * static_cast<int64_t>(first_timestamp - begin);
        std::string text;
        for (Token token : tokens) {
            if (token >= begin && !c.no_timestamps && !c.options.single_segment) {
                int64_t t = w.seek + 2 * static_cast<int64_t>(token - begin);
                if (!text.empty())
                    c.state.segments.push_back({ t0, t, std::move(text) });
                text.clear();
                t0 = t;
                continue;
            }
            text += token_text(vocab, token);
        }
        if (!text.empty())
            c.state.segments.push_back({ t0, end, std::move(text) });
    }

    struct Kept {
        size_t n_tokens = 0;
        int advance = 0;
    };

    // What a window keeps and how far it moves. Tokens after the last timestamp are dropped
    // and the window moves to that timestamp, so the next window decodes them again with
    // the audio that follows. The window moves all the way when it ends in a lone timestamp,
    // has none, or its last one is at its start (dropping would lose the text for good).
    Kept keep_to_last_timestamp(Context const& c, Window const& w, std::vector<Token> const& tokens)
    {
        int whole = std::min(CHUNK_FRAMES, w.seek_end - w.seek);
        Kept all { tokens.size(), whole };
        Token begin = c.model.vocab.special().timestamp_begin;
        if (c.no_timestamps || c.options.single_segment || tokens.empty())
            return all;
        bool lone_end = tokens.back() >= begin && (tokens.size() < 2 || tokens[tokens.size() - 2] < begin);
        auto last = std::find_if(tokens.rbegin(), tokens.rend(), [&](Token t) { return t >= begin; });
        if (lone_end || last == tokens.rend() || *last == begin)
            return all;
        return { static_cast<size_t>(tokens.rend() - last), std::min(2 * (*last - begin), whole) };
    }

}

RunState make_run_state(Model const& model)
{
    RunState state;
    state.arena = std::make_unique<Arena>();
    state.growing = std::make_unique<Arena>();
    state.arena->defer_faults();
    state.growing->defer_faults(); // and never fault_in(): pages come in as they are written
    state.encoder = make_encoder_scratch(model, state.arena.get());
    // The encoder's buffers are free while the decoder runs: its caches take them, the
    // cross-attention caches first.
    std::span<float> spare = state.encoder.spare;
    size_t cross = cross_caches_size(model);
    state.decoder = make_decoder_state(model, state.arena.get(), state.growing.get(),
        { spare.subspan(cross, self_caches_size(model)), spare.first(cross) });
    state.arena->fault_in();
    return state;
}

void transcribe(Model const& model, RunState& state, RunOptions const& options, std::span<float const> samples)
{
    state.segments.clear();
    state.timings = {};
    state.encoder.times = &state.timings.stages;
    state.decoder.times = &state.timings.stages;
    ThreadPool pool(std::max(1, options.n_threads));
    PageWarmer warmer(model.file.bytes(), pool.size());
    bool distilled = model.hparams.n_text_layer == 2 && model.hparams.n_vocab != 51866;
    Context c { pool, model, state, options, options.no_timestamps || distilled };

    auto started = Clock::now();
    MelSpectrogram mel = compute_log_mel(samples, model.mel_filters, model.hparams.n_mels, pool);
    state.timings.mel_ms = elapsed_ms(started);

    int audio_frames = static_cast<int>(samples.size() / HOP_LENGTH);
    Window w { options.offset_ms / 10, audio_frames };
    if (options.duration_ms > 0)
        w.seek_end = std::min(w.seek_end, w.seek + options.duration_ms / 10);
    // Each window's tokens follow the initial prompt and those of the windows before, and
    // prompt the next window. A run starts afresh: what a run leaves is dropped anyway
    // once fewer than 5 s remain.
    std::vector<Token> past = options.initial_prompt;
    while (w.seek + MIN_WINDOW_FRAMES <= w.seek_end) {
        started = Clock::now();
        encode(pool, model, mel, w.seek, state.encoder);
        StageClock cross_clock(&state.timings.stages);
        compute_cross_cache(pool, model, state.encoder.output, state.encoder.workspace.packed, state.decoder);
        cross_clock.lap(Stage::CrossCache);
        double encoded_ms = elapsed_ms(started);
        if (state.timings.n_windows == 0)
            state.timings.first_encode_ms = encoded_ms;
        state.timings.encode_ms += encoded_ms;
        state.timings.encode_flops += encoder_flops(model);
        ++state.timings.n_windows;

        started = Clock::now();
        Attempt attempt = decode_window(c, w, past);
        state.timings.decode_ms += elapsed_ms(started);

        Kept kept = keep_to_last_timestamp(c, w, attempt.tokens);
        attempt.tokens.resize(kept.n_tokens);
        bool silence
            = attempt.no_speech_prob > options.no_speech_thold && attempt.avg_logprob() < options.logprob_thold;
        if (!silence) {
            split_segments(c, w, attempt.tokens, attempt.first_timestamp, w.seek + kept.advance);
            past.insert(past.end(), attempt.tokens.begin(), attempt.tokens.end());
        }
        w.seek += kept.advance;
        if (w.seek_end - w.seek < CONTEXT_FRAMES_FLOOR)
            past = options.initial_prompt;
    }
}

}
