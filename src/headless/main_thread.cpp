#include "headless/main_thread.hpp"

#include <future>

namespace tessaryn::headless {

MainThread::MainThread()
{
    std::promise<std::thread::id> started;
    auto id = started.get_future();
    m_thread = std::jthread([this, &started] {
        started.set_value(std::this_thread::get_id());
        serve();
    });
    m_id = id.get();
}

MainThread::~MainThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void MainThread::run(std::function<void()> closure)
{
    if (is_current()) {
        closure();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(closure));
    }
    m_wake.notify_one();
}

bool MainThread::is_current() const
{
    return std::this_thread::get_id() == m_id;
}

void MainThread::wait_until_idle()
{
    // From the thread itself every closure it posted has already run.
    if (is_current())
        return;
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_running; });
}

void MainThread::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        auto closure = std::move(m_queue.front());
        m_queue.pop_front();
        m_running = true;
        lock.unlock();
        closure();
        lock.lock();
        m_running = false;
        m_idle.notify_all();
    }
}

}
