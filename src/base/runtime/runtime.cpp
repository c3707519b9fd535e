#include "base/runtime/runtime.hpp"

#include <algorithm>

namespace tessaryn {

namespace {

    size_t default_workers(size_t requested)
    {
        if (requested)
            return requested;
        return std::max<size_t>(2, std::thread::hardware_concurrency());
    }

}

Runtime::Runtime(size_t workers, size_t max_blocking_threads)
    // Pipeline tasks wait on the network and on timers; let the worker pool grow past the
    // core count rather than queue a dictation behind a slow one.
    : m_workers(default_workers(workers), std::max<size_t>(default_workers(workers), 32))
    , m_blocking(0, std::max<size_t>(1, max_blocking_threads))
{
}

Runtime::~Runtime() = default;

void Runtime::spawn(std::function<void()> task)
{
    m_workers.push(std::move(task));
}

Runtime::Pool::Pool(size_t min_threads, size_t max_threads)
    : m_max_threads(std::max(min_threads, max_threads))
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < min_threads; ++i)
        m_threads.emplace_back([this] { serve(); });
}

Runtime::Pool::~Pool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The jthreads join here, after the queue has been drained.
    m_threads.clear();
}

void Runtime::Pool::push(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
        if (m_idle < m_queue.size() && m_threads.size() < m_max_threads)
            m_threads.emplace_back([this] { serve(); });
    }
    m_wake.notify_one();
}

void Runtime::Pool::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        --m_idle;
        if (m_queue.empty())
            return;
        auto task = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

}
