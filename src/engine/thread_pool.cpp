#include "engine/thread_pool.hpp"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tessaryn::engine {

namespace {

    void cpu_relax()
    {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }

    constexpr int SPIN_ROUNDS = 4000;
    constexpr auto YIELD_TIME = std::chrono::milliseconds(2);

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

void ThreadPool::take_tasks(uint32_t generation)
{
    Job& job = m_jobs[generation & 1];
    TaskFunction function = job.function.load(std::memory_order_relaxed);
    void* state = job.state.load(std::memory_order_relaxed);
    uint32_t n_tasks = job.n_tasks.load(std::memory_order_relaxed);
    uint64_t claim = m_claim.load(std::memory_order_acquire);
    for (;;) {
        if (claim >> 32 != generation || (claim & 0xffffffffu) >= n_tasks)
            return;
        if (!m_claim.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel))
            continue;
        function(state, claim & 0xffffffffu);
        m_done.fetch_add(1, std::memory_order_release);
        claim = m_claim.load(std::memory_order_acquire);
    }
}

void ThreadPool::run_erased(size_t n_tasks, TaskFunction function, void* state)
{
    if (m_workers.empty() || n_tasks <= 1) {
        for (size_t task = 0; task < n_tasks; ++task)
            function(state, task);
        return;
    }
    uint32_t generation = m_generation.load(std::memory_order_relaxed) + 1;
    Job& job = m_jobs[generation & 1];
    job.function.store(function, std::memory_order_relaxed);
    job.state.store(state, std::memory_order_relaxed);
    job.n_tasks.store(static_cast<uint32_t>(n_tasks), std::memory_order_relaxed);
    m_done.store(0, std::memory_order_relaxed);
    m_claim.store(static_cast<uint64_t>(generation) << 32, std::memory_order_release);
    m_generation.store(generation, std::memory_order_release);
    m_generation.notify_all();
    take_tasks(generation);
    for (int spin = 0; m_done.load(std::memory_order_acquire) < n_tasks; ++spin) {
        if (spin < SPIN_ROUNDS)
            cpu_relax();
        else
            std::this_thread::yield();
    }
}

uint32_t ThreadPool::wait_for_job(uint32_t seen)
{
    for (int spin = 0; spin < SPIN_ROUNDS; ++spin) {
        uint32_t current = m_generation.load(std::memory_order_acquire);
        if (current != seen)
            return current;
        cpu_relax();
    }
    auto until = std::chrono::steady_clock::now() + YIELD_TIME;
    while (std::chrono::steady_clock::now() < until) {
        uint32_t current = m_generation.load(std::memory_order_acquire);
        if (current != seen)
            return current;
        std::this_thread::yield();
    }
    m_generation.wait(seen, std::memory_order_acquire);
    return m_generation.load(std::memory_order_acquire);
}

void ThreadPool::work_loop()
{
    uint32_t seen = 0;
    for (;;) {
        seen = wait_for_job(seen);
        if (m_stop.load())
            return;
        take_tasks(seen);
    }
}

}
