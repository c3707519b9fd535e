#include "machine.hpp"

#include "engine/thread_pool.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics start some results from a self-initialised vector, which
// -Wall reports as uninitialised wherever they are inlined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#endif

namespace tessaryn::bench {

namespace {

    using Clock = std::chrono::steady_clock;

    double seconds_since(Clock::time_point start)
    {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Best of `tries` rates of `work`, which returns how many operations it did.
    template<typename F> double best_rate(int tries, F&& work)
    {
        double best = 0;
        for (int i = 0; i < tries; ++i) {
            auto start = Clock::now();
            double done = work();
            best = std::max(best, done / seconds_since(start));
        }
        return best;
    }

#if defined(__x86_64__)
    // One add per cycle: each depends on the one before.
    double cycles_per_second()
    {
        return best_rate(20, [] {
            constexpr long ROUNDS = 2'000'000;
            long x = 0;
            for (long i = 0; i < ROUNDS; ++i)
                asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0" : "+r"(x));
            return 4.0 * ROUNDS;
        });
    }

    // Twelve independent chains cover the latency of any FMA unit.
    __attribute__((target("avx512f"))) double fma512()
    {
        constexpr long ROUNDS = 1'000'000;
        __m512 acc[12];
        for (auto& a : acc)
            a = _mm512_set1_ps(1.0f);
        __m512 b = _mm512_set1_ps(0.999999f), c = _mm512_set1_ps(1e-6f);
        for (long i = 0; i < ROUNDS; ++i)
            for (auto& a : acc)
                a = _mm512_fmadd_ps(a, b, c);
        __m512 sum = acc[0];
        for (auto& a : acc)
            sum = _mm512_add_ps(sum, a);
        volatile float sink = _mm512_reduce_add_ps(sum);
        (void)sink;
        return 12.0 * ROUNDS;
    }

    __attribute__((target("avx2,fma"))) double fma256()
    {
        constexpr long ROUNDS = 1'000'000;
        __m256 acc[12];
        for (auto& a : acc)
            a = _mm256_set1_ps(1.0f);
        __m256 b = _mm256_set1_ps(0.999999f), c = _mm256_set1_ps(1e-6f);
        for (long i = 0; i < ROUNDS; ++i)
            for (auto& a : acc)
                a = _mm256_fmadd_ps(a, b, c);
        __m256 sum = acc[0];
        for (auto& a : acc)
            sum = _mm256_add_ps(sum, a);
        alignas(32) float out[8];
        _mm256_store_ps(out, sum);
        volatile float sink = out[0];
        (void)sink;
        return 12.0 * ROUNDS;
    }

    // The portable kernels multiply and add apart, four lanes at a time.
    double multiply_add128()
    {
        constexpr long ROUNDS = 1'000'000;
        __m128 acc[12];
        for (auto& a : acc)
            a = _mm_set1_ps(1.0f);
        __m128 b = _mm_set1_ps(0.999999f), c = _mm_set1_ps(1e-6f);
        for (long i = 0; i < ROUNDS; ++i)
            for (auto& a : acc)
                a = _mm_add_ps(_mm_mul_ps(a, b), c);
        __m128 sum = acc[0];
        for (auto& a : acc)
            sum = _mm_add_ps(sum, a);
        volatile float sink = _mm_cvtss_f32(sum);
        (void)sink;
        return 12.0 * ROUNDS;
    }
#endif

}

std::string Peak::describe() const
{
    if (ghz <= 0)
        return "peak unknown on this machine";
    char line[200];
    std::snprintf(line, sizeof line,
        "f32 peak %.0f GFLOP/s = %d cores x %d lanes x %d multiply-adds a cycle x 2 x %.2f GHz (measured)", gflops(),
        cores, lanes, fma_per_cycle, ghz);
    return line;
}

Peak measure_peak(int threads, char const* kernels)
{
    Peak peak;
    peak.cores = std::max(1, std::min<int>(threads, static_cast<int>(std::thread::hardware_concurrency())));
#if defined(__x86_64__)
    peak.ghz = cycles_per_second() / 1e9;
    std::string name = kernels;
    double rate = 0;
    if (name == "avx512") {
        peak.lanes = 16;
        rate = best_rate(5, fma512);
    } else if (name == "avx2") {
        peak.lanes = 8;
        rate = best_rate(5, fma256);
    } else {
        peak.lanes = 4;
        rate = best_rate(5, multiply_add128);
    }
    peak.fma_per_cycle = std::max(1, static_cast<int>(rate / (peak.ghz * 1e9) + 0.5));
#else
    (void)kernels;
#endif
    return peak;
}

double measure_read_bandwidth(int threads, double bytes)
{
    size_t n = static_cast<size_t>(bytes) / sizeof(float) / 64 * 64;
    std::unique_ptr<float[]> data(new float[n]);
    std::memset(data.get(), 0, n * sizeof(float));
    engine::ThreadPool pool(threads);
    std::vector<float> sinks(static_cast<size_t>(threads) * 64);
    double rate = best_rate(10, [&] {
        pool.run_ranges(n / 64, [&](size_t first, size_t end) {
            float sum[16] = {};
            for (size_t i = first * 64; i < end * 64; i += 16)
                for (size_t j = 0; j < 16; ++j)
                    sum[j] += data[i + j];
            sinks[first % sinks.size()] = sum[0];
        });
        return static_cast<double>(n) * sizeof(float);
    });
    return rate / 1e9;
}

namespace {

    // One parallel loop whose tasks each wait (up to a millisecond) until every thread
    // holds one: its time is how long the pool takes to get all its workers going.
    double all_threads_started(engine::ThreadPool& pool, int threads)
    {
        std::atomic<int> started { 0 };
        auto start = Clock::now();
        pool.run(static_cast<size_t>(threads), [&](size_t) {
            started.fetch_add(1);
            auto until = Clock::now() + std::chrono::milliseconds(1);
            while (started.load() < threads && Clock::now() < until) { }
        });
        return seconds_since(start);
    }

}

PoolCost measure_pool(int threads)
{
    engine::ThreadPool pool(threads);
    PoolCost cost;
    constexpr int LOOPS = 2000;
    cost.back_to_back_us = 1e6 / best_rate(5, [&] {
        for (int i = 0; i < LOOPS; ++i)
            all_threads_started(pool, threads);
        return static_cast<double>(LOOPS);
    });
    double best = 1e9;
    for (int i = 0; i < 10; ++i) {
        // Long enough for the workers to stop spinning and sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        best = std::min(best, all_threads_started(pool, threads));
    }
    cost.after_sleep_us = best * 1e6;
    return cost;
}

}
