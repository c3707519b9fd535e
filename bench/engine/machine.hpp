#pragma once

#include <string>

// What this machine can do, measured for the benchmark to set the engine's figures
// against: its f32 multiply-add peak over the cores the engine runs on, its streaming
// read bandwidth, and the thread pool's cost to hand out one parallel loop.
namespace tessaryn::bench {

struct Peak {
    int cores = 0; // the engine's threads, at most the machine's cores
    int lanes = 0; // f32 lanes of the vectors the engine's kernels use
    int fma_per_cycle = 0; // per core, measured
    double ghz = 0; // measured
    [[nodiscard]] double gflops() const { return cores * lanes * 2.0 * fma_per_cycle * ghz; }
    [[nodiscard]] std::string describe() const;
};

// `kernels` is the engine's kernel table ("avx512", "avx2" or "portable").
[[nodiscard]] Peak measure_peak(int threads, char const* kernels);

// GB/s with which `threads` threads read `bytes` that do not fit a cache, best of a few.
[[nodiscard]] double measure_read_bandwidth(int threads, double bytes);

// Microseconds from the start of a parallel loop until every one of the engine pool's
// threads runs a task of it: right after the loop before (a decoder step runs dozens back
// to back), and after its workers fell asleep.
struct PoolCost {
    double back_to_back_us = 0;
    double after_sleep_us = 0;
};
[[nodiscard]] PoolCost measure_pool(int threads);

}
