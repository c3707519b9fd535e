#include "engine/logit_filter.hpp"

#include "engine/kernels.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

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

    // Chunks of the exponentials: the thread that sums takes them in order, computing any
    // that no other thread has started; the others compute them from the back. The sum
    // keeps its order and the exponentials spread over the threads, and the sum itself
    // overlaps their work instead of following it.
    constexpr size_t MAX_CHUNKS = 64;

    // Out of line: inlined next to the calls to exp, the running sum lives in memory and
    // each addition waits on a store and a load.
    [[gnu::noinline]] double add_in_order(double total, double const* terms, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            total += terms[i];
        return total;
    }

    constexpr size_t MIN_CHUNK = 2048;
    enum ChunkState : uint8_t { FREE, TAKEN, DONE };

    struct OrderedSum {
        std::span<float const> x;
        float max;
        double* terms;
        size_t chunk;
        size_t chunks;
        std::array<std::atomic<uint8_t>, MAX_CHUNKS> state;

        [[nodiscard]] bool take(size_t c)
        {
            uint8_t expected = FREE;
            return state[c].compare_exchange_strong(expected, TAKEN, std::memory_order_acq_rel);
        }

        void fill(size_t c)
        {
            size_t end = std::min(x.size(), (c + 1) * chunk);
            for (size_t i = c * chunk; i < end; ++i)
                terms[i] = x[i] == NEG_INF ? 0.0 : std::exp(static_cast<double>(x[i] - max));
            state[c].store(DONE, std::memory_order_release);
        }

        [[nodiscard]] double sum()
        {
            double total = 0.0;
            for (size_t c = 0; c < chunks; ++c) {
                if (take(c))
                    fill(c);
                while (state[c].load(std::memory_order_acquire) != DONE)
                    std::this_thread::yield();
                size_t end = std::min(x.size(), (c + 1) * chunk);
                total = add_in_order(total, terms + c * chunk, end - c * chunk);
            }
            return total;
        }

        void help()
        {
            for (size_t c = chunks; c-- > 0;)
                if (take(c))
                    fill(c);
        }
    };

}

double sum_of_exponentials(std::span<float const> x, float max, ThreadPool* pool)
{
    thread_local std::vector<double> scratch;
    std::vector<double>& terms = scratch; // the workers must fill this thread's vector, not their own
    terms.resize(x.size());
    size_t chunk = std::max(MIN_CHUNK, (x.size() + MAX_CHUNKS - 1) / MAX_CHUNKS);
    OrderedSum work { x, max, terms.data(), chunk, (x.size() + chunk - 1) / chunk, {} };
    for (size_t c = 0; c < work.chunks; ++c)
        work.state[c].store(FREE, std::memory_order_relaxed);
    double total = 0.0;
    size_t threads = pool ? static_cast<size_t>(pool->size()) : 1;
    if (threads == 1 || work.chunks == 1)
        return work.sum();
    pool->run(std::min(threads, work.chunks), [&](size_t task) {
        if (task == 0)
            total = work.sum();
        else
            work.help();
    });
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
