#pragma once

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessaryn::platform::linux_impl {

// A GCancellable that cancels itself when `limit` has passed, for the synchronous
// GDBus and libsecret calls that take one: a service that never answers then ends the
// call at the limit, not at D-Bus's own 25 s (or never, for a prompt).
//
//     CallDeadline deadline(std::chrono::seconds(3));
//     secret_service_open_sync(..., deadline.cancellable(), &error);
//     if (error && deadline.passed()) ... // did not answer in time
class CallDeadline {
public:
    explicit CallDeadline(std::chrono::milliseconds limit);
    ~CallDeadline();
    CallDeadline(CallDeadline const&) = delete;
    CallDeadline& operator=(CallDeadline const&) = delete;

    [[nodiscard]] GCancellable* cancellable() const { return m_cancellable; }
    [[nodiscard]] bool passed() const { return m_passed; }

private:
    GCancellable* m_cancellable;
    std::atomic<bool> m_passed { false };
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    // Last: it may cancel as soon as it starts.
    std::jthread m_timer;
};

}
