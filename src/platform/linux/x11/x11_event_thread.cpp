#include "platform/linux/x11/x11_event_thread.hpp"

#include <poll.h>
#include <unistd.h>

namespace tessaryn::platform {

X11EventThread::X11EventThread(std::unique_ptr<X11Display> display, std::function<void(XEvent&)> on_event)
    : m_display(std::move(display))
    , m_on_event(std::move(on_event))
{
    if (pipe(m_wake) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
}

X11EventThread::~X11EventThread()
{
    m_thread.request_stop();
    if (m_wake[1] >= 0)
        (void)!write(m_wake[1], "x", 1);
    m_thread.join();
    for (int fd : m_wake) {
        if (fd >= 0)
            close(fd);
    }
}

void X11EventThread::serve(std::stop_token stop)
{
    int const x_fd = ConnectionNumber(m_display->get());
    while (!stop.stop_requested() && !m_display->is_dead()) {
        {
            auto held = lock();
            while (!m_display->is_dead() && XPending(m_display->get()) > 0) {
                XEvent event;
                XNextEvent(m_display->get(), &event);
                m_on_event(event);
            }
        }
        pollfd fds[2] { { x_fd, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        // The time-out also catches requests made by other threads that read events.
        if (poll(fds, m_wake[0] >= 0 ? 2 : 1, 100) < 0)
            continue;
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Let Xlib notice the loss and mark the connection dead.
            auto held = lock();
            XNoOp(m_display->get());
            XSync(m_display->get(), False);
        }
    }
}

}
