#pragma once

#include "support/loopback_server.hpp"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::test_support {

// A loopback fake of a JSON web service: every POST to a path gets the reply scripted
// for that path (404 when none is). Requests are recorded in arrival order. While it
// lives, the given origin variable (for example TESSARYN_ANTHROPIC_BASE_URL) points at it.
//
//     FakeJsonService claude("TESSARYN_ANTHROPIC_BASE_URL");
//     claude.answer("/v1/messages", 200, R"({"content":[{"type":"text","text":"Hi."}]})");
class FakeJsonService {
public:
    struct Recorded {
        std::string path;
        std::map<std::string, std::string> query;
        std::map<std::string, std::string> headers; // names lower-cased
        std::string body;
    };

    explicit FakeJsonService(std::string origin_variable);
    ~FakeJsonService();
    FakeJsonService(FakeJsonService const&) = delete;
    FakeJsonService& operator=(FakeJsonService const&) = delete;

    void answer(std::string const& path, int status, std::string body, std::string content_type = "application/json");
    // Holds every later reply to the path back for this long.
    void delay(std::string const& path, std::chrono::milliseconds pause);

    [[nodiscard]] std::vector<Recorded> requests() const;
    [[nodiscard]] std::string origin() const { return m_server.origin(); }

private:
    struct Reply {
        int status;
        std::string body;
        std::string content_type;
    };
    std::map<std::string, std::chrono::milliseconds> m_delays;

    std::string m_variable;
    std::optional<std::string> m_previous;
    mutable std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    std::vector<Recorded> m_requests;
    LoopbackServer m_server;
};

}
