#include "support/fake_json_service.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <thread>

namespace tessaryn::test_support {

FakeJsonService::FakeJsonService(std::string origin_variable)
    : m_variable(std::move(origin_variable))
{
    m_server.server().Post(".*", [this](httplib::Request const& request, httplib::Response& response) {
        Recorded recorded { request.path, {}, {}, request.body };
        for (auto const& [name, value] : request.params)
            recorded.query[name] = value;
        for (auto const& [name, value] : request.headers) {
            auto lowered = name;
            std::ranges::transform(lowered, lowered.begin(), [](unsigned char c) { return std::tolower(c); });
            recorded.headers[lowered] = value;
        }
        std::chrono::milliseconds pause { 0 };
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(std::move(recorded));
            if (auto found = m_delays.find(request.path); found != m_delays.end())
                pause = found->second;
        }
        std::this_thread::sleep_for(pause);
        std::lock_guard lock(m_mutex);
        auto reply = m_replies.find(request.path);
        if (reply == m_replies.end()) {
            response.status = 404;
            return;
        }
        response.status = reply->second.status;
        response.set_content(reply->second.body, reply->second.content_type.c_str());
    });
    m_server.start();
    if (char const* previous = std::getenv(m_variable.c_str()))
        m_previous = previous;
    setenv(m_variable.c_str(), m_server.origin().c_str(), 1);
}

FakeJsonService::~FakeJsonService()
{
    m_server.stop();
    if (m_previous)
        setenv(m_variable.c_str(), m_previous->c_str(), 1);
    else
        unsetenv(m_variable.c_str());
}

void FakeJsonService::answer(std::string const& path, int status, std::string body, std::string content_type)
{
    std::lock_guard lock(m_mutex);
    m_replies[path] = { status, std::move(body), std::move(content_type) };
}

void FakeJsonService::delay(std::string const& path, std::chrono::milliseconds pause)
{
    std::lock_guard lock(m_mutex);
    m_delays[path] = pause;
}

std::vector<FakeJsonService::Recorded> FakeJsonService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

}
