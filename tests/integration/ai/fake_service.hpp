#pragma once

#include "support/head_only_reply.hpp"
#include "support/loopback_server.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tessaryn::test_support {

// What a fake service saw of one request.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string query;
    std::multimap<std::string, std::string> headers;
    std::string body;

    [[nodiscard]] bool has_header(std::string const& name) const { return headers.contains(name); }
    [[nodiscard]] std::string header(std::string const& name) const
    {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// A loopback JSON service answering every POST with one canned reply and recording
// what it received.
class FakeJsonService {
public:
    struct Reply {
        int status { 200 };
        std::string body;
        std::string content_type { "application/json" };
        // The head announces the body, then the connection closes before it.
        bool head_only { false };
    };

    explicit FakeJsonService(std::string path)
    {
        m_server.server().Post(path, [this](httplib::Request const& request, httplib::Response& response) {
            std::unique_lock lock(m_mutex);
            SeenRequest seen { request.method, request.path, {}, {}, request.body };
            for (auto const& [name, value] : request.headers) {
                std::string lowered = name;
                for (auto& c : lowered)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                seen.headers.emplace(lowered, value);
            }
            for (auto const& [name, value] : request.params)
                seen.query += (seen.query.empty() ? "" : "&") + name + "=" + value;
            m_seen.push_back(seen);
            auto reply = m_reply;
            auto responder = m_responder;
            lock.unlock();
            // The lock is released so that a responder may block without stalling
            // other requests.
            if (responder)
                reply = responder(seen);
            if (reply.head_only)
                return answer_head_only(
                    response, reply.status, std::max<size_t>(reply.body.size(), 100), reply.content_type);
            response.status = reply.status;
            response.set_content(reply.body, reply.content_type.c_str());
        });
        m_server.start();
    }

    void reply_with(Reply reply)
    {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(reply);
    }

    // Answers each request by calling the function (on the server's thread).
    void respond_with(std::function<Reply(SeenRequest const&)> responder)
    {
        std::lock_guard lock(m_mutex);
        m_responder = std::move(responder);
    }

    [[nodiscard]] std::vector<SeenRequest> seen() const
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

    [[nodiscard]] std::string origin() const { return m_server.origin(); }

private:
    mutable std::mutex m_mutex;
    Reply m_reply;
    std::function<Reply(SeenRequest const&)> m_responder;
    std::vector<SeenRequest> m_seen;
    LoopbackServer m_server;
};

}
