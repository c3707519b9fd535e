#include "platform/linux/dbus/call_deadline.hpp"

namespace tessaryn::platform::linux_impl {

CallDeadline::CallDeadline(std::chrono::milliseconds limit)
    : m_cancellable(g_cancellable_new())
    , m_timer([this, limit](std::stop_token const& stop) {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, stop, limit, [] { return false; });
        if (stop.stop_requested())
            return;
        m_passed = true;
        g_cancellable_cancel(m_cancellable);
    })
{
}

CallDeadline::~CallDeadline()
{
    m_timer.request_stop();
    m_timer.join();
    g_object_unref(m_cancellable);
}

}
