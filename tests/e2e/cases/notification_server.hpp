#pragma once

// A desktop notification server of our own on the test's session bus: it owns
// org.freedesktop.Notifications, answers as a server does and records every Notify.
// Its bus connection runs on a thread of its own.

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaryn::e2e {

struct ShownNotification {
    std::string app_name;
    std::string summary;
    std::string body;
};

class NotificationServer {
public:
    NotificationServer();
    ~NotificationServer();
    NotificationServer(NotificationServer const&) = delete;
    NotificationServer& operator=(NotificationServer const&) = delete;

    [[nodiscard]] bool owns_name() const { return m_owned; }
    [[nodiscard]] std::vector<ShownNotification> shown();
    // True once at least `count` notifications were shown.
    bool wait_for(size_t count, std::chrono::milliseconds timeout);

private:
    void run();
    static void on_method_call(GDBusConnection*, char const* sender, char const* path, char const* interface,
        char const* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    GMainContext* m_context { nullptr };
    GMainLoop* m_loop { nullptr };
    GDBusConnection* m_bus { nullptr };
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started { false };
    bool m_owned { false };
    std::vector<ShownNotification> m_shown;
};

}
