#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace tessaryn::engine {

// The workers of one transcription run. The calling thread takes part as worker 0, and
// the others spin briefly between jobs: a decoder step issues dozens of small parallel
// loops, and waking sleeping threads for each would cost more than the work.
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
    template<typename F>
    void run(size_t n_tasks, F&& body)
    {
        run_erased(n_tasks, [](void* state, size_t task) { (*static_cast<F*>(state))(task); }, &body);
    }

private:
    using TaskFunction = void (*)(void*, size_t);

    void run_erased(size_t n_tasks, TaskFunction function, void* state);
    void work_loop();
    void take_tasks();

    std::vector<std::thread> m_workers;
    std::atomic<uint64_t> m_generation { 0 };
    std::atomic<size_t> m_next_task { 0 };
    std::atomic<int> m_busy { 0 };
    std::atomic<bool> m_stop { false };
    size_t m_n_tasks = 0;
    TaskFunction m_function = nullptr;
    void* m_state = nullptr;
};

}
