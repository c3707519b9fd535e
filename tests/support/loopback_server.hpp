#pragma once

#include <httplib.h>

#include <string>
#include <thread>

namespace tessaryn::test_support {

// A cpp-httplib server on 127.0.0.1 at a free port, serving on its own thread for the
// lifetime of the object. Register handlers on `server()` before calling `start()`.
//
//     LoopbackServer fake;
//     fake.server().Post("/v1/messages", [](auto const& request, auto& response) { ... });
//     fake.start();
//     setenv("TESSARYN_ANTHROPIC_BASE_URL", fake.origin().c_str(), 1);
class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() { stop(); }

    LoopbackServer(LoopbackServer const&) = delete;
    LoopbackServer& operator=(LoopbackServer const&) = delete;

    httplib::Server& server() { return m_server; }

    void start()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_server.stop();
        m_thread.join();
    }

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port { 0 };
};

}
