#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace tessaryn::engine {

// The workers of one transcription run. The calling thread takes part and waits only
// for the tasks, never for a particular worker: on a busy machine a descheduled worker
// simply takes no task. Idle workers spin briefly, then yield, then sleep, because a
// decoder step issues dozens of small parallel loops.
//
//     pool.run(rows, [&](size_t row) { y[row] = dot(w + row * k, x, k); });
class ThreadPool {
public:
    explicit ThreadPool(int n_threads);
    ~ThreadPool();

    ThreadPool(ThreadPool const&) = delete;
    ThreadPool& operator=(ThreadPool const&) = delete;

    [[nodiscard]] int size() const { return static_cast<int>(m_workers.size()) + 1; }

    // Calls body(task) once for every task in [0, n_tasks), spread over all threads.
    template<typename F> void run(size_t n_tasks, F&& body)
    {
        run_erased(
            n_tasks, [](void* state, size_t task) { (*static_cast<F*>(state))(task); }, &body);
    }

    // Calls body(begin, end) for contiguous ranges that cover [0, n), a few per thread:
    // for many small items of equal cost, where claiming each one (a contended atomic
    // operation) would cost more than the item itself.
    template<typename F> void run_ranges(size_t n, F&& body)
    {
        size_t ranges = std::min(n, static_cast<size_t>(size()) * RANGES_PER_THREAD);
        run(ranges, [&](size_t range) { body(n * range / ranges, n * (range + 1) / ranges); });
    }

private:
    static constexpr size_t RANGES_PER_THREAD = 4;

    using TaskFunction = void (*)(void*, size_t);

    // Two alternating job slots: a worker that read a slot late finds out by the
    // generation check when it tries to claim a task.
    struct Job {
        std::atomic<TaskFunction> function { nullptr };
        std::atomic<void*> state { nullptr };
        std::atomic<uint32_t> n_tasks { 0 };
    };

    void run_erased(size_t n_tasks, TaskFunction function, void* state);
    void work_loop();
    void take_tasks(uint32_t generation);
    [[nodiscard]] uint32_t wait_for_job(uint32_t seen);

    std::vector<std::thread> m_workers;
    Job m_jobs[2];
    std::atomic<uint64_t> m_claim { 0 }; // generation << 32 | next task
    std::atomic<uint32_t> m_done { 0 };
    std::atomic<uint32_t> m_generation { 0 };
    std::atomic<bool> m_stop { false };
};

}
