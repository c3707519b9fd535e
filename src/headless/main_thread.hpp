#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tessaryn::headless {

// One dedicated thread that runs posted closures in order, standing in for the GTK main
// loop. Closures posted from the thread itself run at once.
class MainThread {
public:
    MainThread();
    // Runs what is still queued, then stops.
    ~MainThread();
    MainThread(MainThread const&) = delete;
    MainThread& operator=(MainThread const&) = delete;

    void run(std::function<void()> closure);
    [[nodiscard]] bool is_current() const;
    // Returns once the queue is empty and no closure runs: every closure posted so far,
    // and any that they posted in turn, has run.
    void wait_until_idle();

private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_running { false };
    bool m_stopping { false };
    std::thread::id m_id;
    std::jthread m_thread;
};

}
