#pragma once

#include "platform/linux/gtk/main_thread_poster.hpp"
#include "platform/linux/x11/x11_display.hpp"

#include <functional>
#include <mutex>
#include <thread>

namespace tessaryn::platform {

// A thread that reads the events of one X connection of our own and hands each to
// `on_event`, until it is destroyed or the server goes away. Requests on the
// connection from other threads take `lock()` first.
class X11EventThread {
public:
    X11EventThread(std::unique_ptr<X11Display> display, std::function<void(XEvent&)> on_event);
    ~X11EventThread();

    X11Display& display() { return *m_display; }
    std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }

private:
    void serve(std::stop_token stop);

    std::unique_ptr<X11Display> m_display;
    std::function<void(XEvent&)> m_on_event;
    std::mutex m_mutex;
    int m_wake[2] { -1, -1 };
    std::jthread m_thread;
};

}
