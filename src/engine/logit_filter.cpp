#include "engine/logit_filter.hpp"

#include "engine/kernels.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <array>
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

    // out[i] = x[i] - shift, eight at a time so that the compiler's vectoriser takes it
    // (a suppressed -inf stays -inf).
    void subtract(float const* __restrict x, float shift, float* __restrict out, size_t n)
    {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            for (size_t j = 0; j < 8; ++j)
                out[i + j] = x[i + j] - shift;
        for (; i < n; ++i)
            out[i] = x[i] - shift;
    }

    void log_softmax(std::span<float const> logits, ThreadPool* pool, std::vector<float>& out)
    {
        float max = kernels::active().max_of(logits.data(), logits.size());
        auto log_sum = static_cast<float>(std::log(sum_of_exponentials(logits, max, pool))) + max;
        out.resize(logits.size());
        subtract(logits.data(), log_sum, out.data(), logits.size());
    }

    // True when log-sum-exp over the timestamps beats the best text token.
    bool timestamps_outweigh_text(std::vector<float> const& logprobs, Token begin, ThreadPool* pool)
    {
        auto const& kern = kernels::active();
        auto text = std::span(logprobs).first(static_cast<size_t>(begin));
        auto timestamps = std::span(logprobs).subspan(static_cast<size_t>(begin));
        float best_text = kern.max_of(text.data(), text.size());
        float max_ts = kern.max_of(timestamps.data(), timestamps.size());
        if (max_ts == NEG_INF)
            return false;
        return static_cast<float>(std::log(sum_of_exponentials(timestamps, max_ts, pool))) + max_ts > best_text;
    }

}

namespace {

    // The sum goes chunk by chunk: each chunk summed in order by whichever thread takes it,
    // then the chunks' sums added in order. The chunks depend only on the length, so the
    // value is the same whatever the threads; a single in-order chain of 50,000 additions
    // would cost more than all the exponentials spread over the threads.
    constexpr size_t MAX_CHUNKS = 64;
    constexpr size_t MIN_CHUNK = 2048;

    double chunk_sum(float const* x, size_t n, float max)
    {
        double total = 0.0;
        for (size_t i = 0; i < n; ++i)
            total += x[i] == NEG_INF ? 0.0 : std::exp(static_cast<double>(x[i] - max));
        return total;
    }

}

double sum_of_exponentials(std::span<float const> x, float max, ThreadPool* pool)
{
    size_t chunk = std::max(MIN_CHUNK, (x.size() + MAX_CHUNKS - 1) / MAX_CHUNKS);
    size_t chunks = (x.size() + chunk - 1) / chunk;
    std::array<double, MAX_CHUNKS> sums {};
    auto sum_chunk = [&](size_t c) {
        size_t first = c * chunk;
        sums[c] = chunk_sum(x.data() + first, std::min(x.size() - first, chunk), max);
    };
    if (pool)
        pool->run(chunks, [&](size_t c) { sum_chunk(c); });
    else
        for (size_t c = 0; c < chunks; ++c)
            sum_chunk(c);
    double total = 0.0;
    for (size_t c = 0; c < chunks; ++c)
        total += sums[c];
    return total;
}

void filter_logits(std::span<float> logits, std::span<Token const> tokens, Vocab const& vocab,
    FilterOptions const& options, ThreadPool* pool, std::vector<float>& logprobs)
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
    log_softmax(logits, pool, logprobs);
    if (!options.no_timestamps && timestamps_outweigh_text(logprobs, sp.timestamp_begin, pool)) {
        suppress_range(logits, 0, sp.timestamp_begin);
        log_softmax(logits, pool, logprobs);
    }
}

std::vector<float> filter_logits(std::span<float> logits, std::span<Token const> tokens, Vocab const& vocab,
    FilterOptions const& options, ThreadPool* pool)
{
    std::vector<float> logprobs;
    filter_logits(logits, tokens, vocab, options, pool, logprobs);
    return logprobs;
}

}
