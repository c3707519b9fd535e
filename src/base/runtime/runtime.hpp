#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tessaryn {

// The task runtime: a pool of workers for tasks (a dictation pipeline, the two
// asynchronous commands) and a pool for blocking work (local recognition). A task must
// not throw: an exception escaping a task ends the process, as an assertion would.
//
//     runtime.spawn([=] { process_recording(app, std::move(clip)); });
//     auto text = runtime.spawn_blocking([=] { return transcribe_local(wav); }).get();
class Runtime {
public:
    // Workers default to the machine's core count (at least two).
    explicit Runtime(size_t workers = 0, size_t max_blocking_threads = 64);
    ~Runtime();

    Runtime(Runtime const&) = delete;
    Runtime& operator=(Runtime const&) = delete;

    void spawn(std::function<void()> task);

    template<typename F> auto spawn_blocking(F&& function) -> std::future<std::invoke_result_t<F>>
    {
        using R = std::invoke_result_t<F>;
        auto packaged = std::make_shared<std::packaged_task<R()>>(std::forward<F>(function));
        auto future = packaged->get_future();
        m_blocking.push([packaged] { (*packaged)(); });
        return future;
    }

private:
    // A queue served by threads that are started on demand up to a limit and kept.
    class Pool {
    public:
        Pool(size_t min_threads, size_t max_threads);
        ~Pool();
        void push(std::function<void()> task);

    private:
        void serve();

        std::mutex m_mutex;
        std::condition_variable m_wake;
        std::deque<std::function<void()>> m_queue;
        std::vector<std::jthread> m_threads;
        size_t m_idle { 0 };
        size_t m_max_threads;
        bool m_stopping { false };
    };

    Pool m_workers;
    Pool m_blocking;
};

}
