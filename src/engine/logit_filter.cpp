#include "engine/logit_filter.hpp"

#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaryn::engine {

namespace {

    constexpr float NEG_INF = -std::numeric_limits<float>::infinity();

    void suppress_range(std::span<float> logits, Token from, Token to)
    {
        from = std::max<Token>(from, 0);
        to = std::min<Token>(to, static_cast<Token>(logits.size()));
        for (Token id = from; id < to; ++id)
            logits[static_cast<size_t>(id)] = NEG_INF;
    }

    void suppress(std::span<float> logits, Token id)
    {
        if (id >= 0 && static_cast<size_t>(id) < logits.size())
            logits[static_cast<size_t>(id)] = NEG_INF;
    }

    void suppress_specials(std::span<float> logits, SpecialTokens const& sp)
    {
        suppress(logits, sp.not_timestamps);
        for (Token id : { sp.sot, sp.nosp, sp.solm, sp.translate, sp.transcribe, sp.prev })
            suppress(logits, id);
        suppress_range(logits, sp.first_language, sp.first_language + sp.n_languages);
    }

    void apply_timestamp_rules(
        std::span<float> logits, std::span<Token const> tokens, SpecialTokens const& sp, FilterOptions const& options)
    {
        Token begin = sp.timestamp_begin;
        auto end = static_cast<Token>(logits.size());
        if (!tokens.empty() && tokens.back() >= begin) {
            bool penultimate_timestamp = tokens.size() < 2 || tokens[tokens.size() - 2] >= begin;
            if (penultimate_timestamp)
                suppress_range(logits, begin, end);
            else
                suppress_range(logits, 0, sp.eot);
        }
        if (tokens.empty())
            suppress_range(logits, begin + options.max_initial_timestamp + 1, end);
        auto last = std::find_if(tokens.rbegin(), tokens.rend(), [&](Token t) { return t >= begin; });
        if (last != tokens.rend())
            suppress_range(logits, begin, *last);
    }

    template<typename F> void for_ranges(ThreadPool* pool, size_t n, F&& body)
    {
        if (pool)
            pool->run_ranges(n, body);
        else
            body(size_t { 0 }, n);
    }

    std::vector<float> log_softmax(std::span<float const> logits, ThreadPool* pool)
    {
        float max = *std::max_element(logits.begin(), logits.end());
        // The exponentials in parallel, their sum in order: a suppressed logit adds an
        // exact zero, as skipping it would.
        thread_local std::vector<double> scratch;
        std::vector<double>& terms = scratch; // the workers must fill this thread's vector, not their own
        terms.resize(logits.size());
        for_ranges(pool, logits.size(), [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                terms[i] = logits[i] == NEG_INF ? 0.0 : std::exp(static_cast<double>(logits[i] - max));
        });
        double sum = 0.0;
        for (double term : terms)
            sum += term;
        auto log_sum = static_cast<float>(std::log(sum)) + max;
        std::vector<float> out(logits.size());
        for (size_t i = 0; i < logits.size(); ++i)
            out[i] = logits[i] == NEG_INF ? NEG_INF : logits[i] - log_sum;
        return out;
    }

    // True when log-sum-exp over the timestamps beats the best text token.
    bool timestamps_outweigh_text(std::vector<float> const& logprobs, Token begin)
    {
        auto text_end = logprobs.begin() + begin;
        float best_text = *std::max_element(logprobs.begin(), text_end);
        float max_ts = *std::max_element(text_end, logprobs.end());
        if (max_ts == NEG_INF)
            return false;
        double sum = 0.0;
        for (auto it = text_end; it != logprobs.end(); ++it)
            if (*it != NEG_INF)
                sum += std::exp(static_cast<double>(*it - max_ts));
        return static_cast<float>(std::log(sum)) + max_ts > best_text;
    }

}

std::vector<float> filter_logits(std::span<float> logits, std::span<Token const> tokens, Vocab const& vocab,
    FilterOptions const& options, ThreadPool* pool)
{
    SpecialTokens const& sp = vocab.special();
    if (options.temperature > 0.0f)
        for (float& value : logits)
            value /= options.temperature;
    if (tokens.empty() && options.suppress_blank) {
        suppress(logits, sp.eot);
        suppress(logits, vocab.find(" "));
    }
    suppress_specials(logits, sp);
    if (options.no_timestamps)
        suppress_range(logits, sp.timestamp_begin, static_cast<Token>(logits.size()));
    else
        apply_timestamp_rules(logits, tokens, sp, options);
    auto logprobs = log_softmax(logits, pool);
    if (!options.no_timestamps && timestamps_outweigh_text(logprobs, sp.timestamp_begin)) {
        suppress_range(logits, 0, sp.timestamp_begin);
        logprobs = log_softmax(logits, pool);
    }
    return logprobs;
}

}
