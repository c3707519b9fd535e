#include "reference_decoder.hpp"

#include "engine/decoder.hpp"
#include "engine/encoder.hpp"
#include "engine/mel.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace tessaryn::engine::test {

namespace {

    constexpr float NEG_INF = -std::numeric_limits<float>::infinity();
    constexpr int MAX_STEPS = 220; // n_text_ctx / 2 - 4
    constexpr size_t MAX_PROMPT_PAST = 223; // n_text_ctx / 2 - 1

    bool is_timestamp(Token t, SpecialTokens const& sp)
    {
        return t >= sp.timestamp_begin;
    }

    std::vector<float> log_softmax(std::vector<float> const& x)
    {
        float max = *std::max_element(x.begin(), x.end());
        double sum = 0.0;
        for (float v : x)
            if (v != NEG_INF)
                sum += std::exp(static_cast<double>(v - max));
        float log_sum = static_cast<float>(std::log(sum)) + max;
        std::vector<float> out(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            out[i] = x[i] == NEG_INF ? NEG_INF : x[i] - log_sum;
        return out;
    }

    std::vector<float> filtered_logprobs(
        std::span<float const> raw, std::vector<Token> const& tokens, float temperature, Vocab const& vocab)
    {
        SpecialTokens const& sp = vocab.special();
        std::vector<float> x(raw.begin(), raw.end());
        auto n = static_cast<Token>(x.size());
        auto ban = [&](Token from, Token to) {
            for (Token id = from; id < to && id < n; ++id)
                x[static_cast<size_t>(id)] = NEG_INF;
        };
        if (temperature > 0.0f)
            for (float& v : x)
                v /= temperature;
        if (tokens.empty()) {
            ban(sp.eot, sp.eot + 1);
            Token blank = vocab.find(" ");
            ban(blank, blank + 1);
        }
        for (Token id : { sp.not_timestamps, sp.sot, sp.nosp, sp.solm, sp.translate, sp.transcribe, sp.prev })
            ban(id, id + 1);
        ban(sp.first_language, sp.first_language + sp.n_languages);
        if (!tokens.empty() && is_timestamp(tokens.back(), sp)) {
            if (tokens.size() < 2 || is_timestamp(tokens[tokens.size() - 2], sp))
                ban(sp.timestamp_begin, n);
            else
                ban(0, sp.eot);
        }
        if (tokens.empty())
            ban(sp.timestamp_begin + 51, n);
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
            if (is_timestamp(*it, sp)) {
                ban(sp.timestamp_begin, *it);
                break;
            }
        auto lp = log_softmax(x);
        float best_text = *std::max_element(lp.begin(), lp.begin() + sp.timestamp_begin);
        double ts_sum = 0.0;
        float ts_max = *std::max_element(lp.begin() + sp.timestamp_begin, lp.end());
        for (auto it = lp.begin() + sp.timestamp_begin; it != lp.end(); ++it)
            if (*it != NEG_INF)
                ts_sum += std::exp(static_cast<double>(*it - ts_max));
        if (ts_max != NEG_INF && static_cast<float>(std::log(ts_sum)) + ts_max > best_text) {
            ban(0, sp.timestamp_begin);
            lp = log_softmax(x);
        }
        return lp;
    }

    float probability_of(std::span<float const> raw, Token id)
    {
        float max = *std::max_element(raw.begin(), raw.end());
        double sum = 0.0;
        for (float v : raw)
            sum += std::exp(static_cast<double>(v - max));
        return static_cast<float>(std::exp(static_cast<double>(raw[static_cast<size_t>(id)] - max)) / sum);
    }

    double entropy_of_last_32(std::vector<Token> const& tokens)
    {
        std::map<Token, int> counts;
        for (size_t i = tokens.size() - 32; i < tokens.size(); ++i)
            counts[tokens[i]]++;
        double h = 0.0;
        for (auto const& [token, count] : counts)
            h -= count / 32.0 * std::log(count / 32.0);
        return h;
    }

    struct Decoded {
        std::vector<Token> tokens;
        Token first_timestamp = 0;
        double avg_logprob = 0.0;
        float no_speech = 0.0f;
        bool failed = false;
    };

}

ReferenceRun reference_transcribe(Model const& model, std::span<float const> samples, ReferenceSettings const& settings)
{
    Vocab const& vocab = model.vocab;
    SpecialTokens const& sp = vocab.special();
    ThreadPool pool(settings.n_threads);
    EncoderScratch encoder = make_encoder_scratch(model, nullptr);
    DecoderState decoder = make_decoder_state(model, nullptr);
    MelSpectrogram mel = compute_log_mel(samples, model.mel_filters, model.hparams.n_mels, pool);
    ReferenceFaults const& faults = settings.faults;

    ReferenceRun run;
    std::mt19937 rng(0);
    std::vector<Token> past = settings.initial_prompt;
    int seek = 0;
    int const end = static_cast<int>(samples.size() / 160);
    while (seek + 10 <= end) {
        encode(pool, model, mel, seek, encoder);
        compute_cross_cache(pool, model, encoder.output, encoder.hidden, decoder);

        Decoded d;
        for (float t = 0.0f;; t += settings.temperature_inc) {
            bool last_temperature = settings.temperature_inc <= 0.0f || t + settings.temperature_inc > 1.0f + 1e-6f;
            if (faults.fresh_generator_per_attempt)
                rng.seed(0);

            std::vector<Token> prompt;
            if (t < 0.5f && !past.empty()) {
                prompt.push_back(sp.prev);
                size_t n = std::min(past.size(), MAX_PROMPT_PAST);
                prompt.insert(prompt.end(), past.end() - static_cast<long>(n), past.end());
            }
            prompt.push_back(sp.sot);

            d = {};
            decoder.n_past = 0;
            decode(pool, model, prompt, decoder);
            d.no_speech = probability_of(decoder.logits, sp.nosp);
            double sum_logprob = 0.0;
            int n_sampled = 0;
            int seek_delta = 0;
            bool saw_timestamp = false;
            int step = 0;
            for (; step < MAX_STEPS; ++step) {
                auto lp = filtered_logprobs(decoder.logits, d.tokens, t, vocab);
                if (step == 0)
                    d.first_timestamp
                        = static_cast<Token>(std::max_element(lp.begin() + sp.timestamp_begin, lp.end()) - lp.begin());
                Token token;
                if (t > 0.0f) {
                    std::vector<double> p(lp.size());
                    for (size_t i = 0; i < lp.size(); ++i)
                        p[i] = std::exp(static_cast<double>(lp[i]));
                    token = std::discrete_distribution<Token>(p.begin(), p.end())(rng);
                } else {
                    token = static_cast<Token>(std::max_element(lp.begin(), lp.end()) - lp.begin());
                }
                sum_logprob += lp[static_cast<size_t>(token)];
                ++n_sampled;
                if (token == sp.eot)
                    break;
                d.tokens.push_back(token);
                if (is_timestamp(token, sp)) {
                    saw_timestamp = true;
                    seek_delta = 2 * (token - sp.timestamp_begin);
                    if (seek + seek_delta >= end)
                        break;
                }
                Token const next[] = { token };
                decode(pool, model, next, decoder);
            }
            d.avg_logprob = n_sampled ? sum_logprob / n_sampled : 0.0;
            d.failed = (step == MAX_STEPS && (!saw_timestamp || seek_delta < 1500))
                || (d.tokens.size() > 32 && entropy_of_last_32(d.tokens) < 2.4)
                || (d.avg_logprob < -1.0 && d.no_speech < 0.6f);
            run.attempts.push_back({ seek, t, prompt, d.tokens, d.failed });
            if (!d.failed || last_temperature)
                break;
        }

        // Keep up to the last timestamp and seek there, unless the window ends in a lone
        // timestamp, has none, or its last one is 0.
        int whole = std::min(3000, end - seek);
        int advance = whole;
        size_t kept = d.tokens.size();
        auto const& tokens = d.tokens;
        bool lone_end = !tokens.empty() && is_timestamp(tokens.back(), sp)
            && (tokens.size() < 2 || !is_timestamp(tokens[tokens.size() - 2], sp));
        for (size_t i = tokens.size(); i-- > 0;) {
            if (!is_timestamp(tokens[i], sp))
                continue;
            if (!lone_end && tokens[i] > sp.timestamp_begin) {
                advance = std::min(whole, 2 * (tokens[i] - sp.timestamp_begin));
                if (!faults.keep_text_after_last_timestamp)
                    kept = i + 1;
            }
            break;
        }

        bool silent = d.no_speech > 0.6f && d.avg_logprob < -1.0;
        run.windows.push_back({ seek, d.tokens, kept, silent });
        if (!silent) {
            int64_t t0 = seek;
            if (!faults.text_first_window_starts_at_seek)
                t0 += 2 * (d.first_timestamp - sp.timestamp_begin);
            std::string text;
            for (size_t i = 0; i < kept; ++i) {
                Token token = tokens[i];
                if (is_timestamp(token, sp)) {
                    int64_t t1 = seek + 2 * (token - sp.timestamp_begin);
                    if (!text.empty())
                        run.segments.push_back({ t0, t1, text });
                    text.clear();
                    t0 = t1;
                } else if (token < sp.eot) {
                    text += vocab.text(token);
                }
            }
            if (!text.empty())
                run.segments.push_back({ t0, seek + advance, text });
            if (!faults.no_context_between_windows)
                past.insert(past.end(), tokens.begin(), tokens.begin() + static_cast<long>(kept));
        }
        seek += advance;
        if (end - seek < 500)
            past = settings.initial_prompt;
    }
    return run;
}

}
