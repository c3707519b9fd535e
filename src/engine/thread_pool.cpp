#include "engine/thread_pool.hpp"

#if defined(__x86_64__) || defined(__i386__)
#    include <immintrin.h>
#endif

namespace tessaryn::engine {

namespace {

void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Spinning this long between jobs keeps a decoder step's loops cheap; after it the
// worker sleeps until the next job.
constexpr int SPIN_ROUNDS = 20000;

}

ThreadPool::ThreadPool(int n_threads)
{
    for (int i = 1; i < n_threads; ++i)
        m_workers.emplace_back([this] { work_loop(); });
}

ThreadPool::~ThreadPool()
{
    m_stop.store(true);
    m_generation.fetch_add(1);
    m_generation.notify_all();
    for (auto& worker : m_workers)
        worker.join();
}

void ThreadPool::take_tasks()
{
    for (;;) {
        size_t task = m_next_task.fetch_add(1, std::memory_order_relaxed);
        if (task >= m_n_tasks)
            return;
        m_function(m_state, task);
    }
}

void ThreadPool::run_erased(size_t n_tasks, TaskFunction function, void* state)
{
    if (n_tasks == 0)
        return;
    if (m_workers.empty() || n_tasks == 1) {
        for (size_t task = 0; task < n_tasks; ++task)
            function(state, task);
        return;
    }
    m_n_tasks = n_tasks;
    m_function = function;
    m_state = state;
    m_next_task.store(0, std::memory_order_relaxed);
    m_busy.store(static_cast<int>(m_workers.size()), std::memory_order_relaxed);
    m_generation.fetch_add(1, std::memory_order_release);
    m_generation.notify_all();
    take_tasks();
    while (m_busy.load(std::memory_order_acquire) != 0)
        cpu_relax();
}

void ThreadPool::work_loop()
{
    uint64_t seen = 0;
    for (;;) {
        uint64_t current = m_generation.load(std::memory_order_acquire);
        for (int spin = 0; current == seen && spin < SPIN_ROUNDS; ++spin) {
            cpu_relax();
            current = m_generation.load(std::memory_order_acquire);
        }
        if (current == seen) {
            m_generation.wait(seen, std::memory_order_acquire);
            continue;
        }
        seen = current;
        if (m_stop.load())
            return;
        take_tasks();
        m_busy.fetch_sub(1, std::memory_order_release);
    }
}

}
