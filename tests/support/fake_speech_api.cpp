#include "support/fake_speech_api.hpp"

#include "support/head_only_reply.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace tessaryn::test_support {

namespace {
    constexpr char const* ORIGIN_VARIABLE = "TESSARYN_OPENAI_BASE_URL";
}

FakeSpeechApi::FakeSpeechApi()
{
    m_server.server().Post("/v1/audio/transcriptions",
        [this](httplib::Request const& request, httplib::Response& response, httplib::ContentReader const& reader) {
            Recorded recorded { request.path, request.get_header_value("Authorization"),
                request.get_header_value("Content-Type"), {} };
            if (request.is_multipart_form_data()) {
                reader(
                    [&](httplib::MultipartFormData const& part) {
                        recorded.parts.push_back({ part.name, part.filename, part.content_type, {} });
                        return true;
                    },
                    [&](char const* data, size_t length) {
                        recorded.parts.back().content.append(data, length);
                        return true;
                    });
            } else {
                reader([](char const*, size_t) { return true; });
            }
            std::unique_lock lock(m_mutex);
            m_requests.push_back(std::move(recorded));
            if (m_to_hold > 0) {
                --m_to_hold;
                m_release.wait(lock, [this] { return m_released; });
                ++m_released_replies;
            }
            if (m_head_only_length)
                return answer_head_only(response, m_status, *m_head_only_length, m_content_type);
            response.status = m_status;
            response.set_content(m_body, m_content_type.c_str());
        });
    m_server.start();
    if (char const* previous = std::getenv(ORIGIN_VARIABLE))
        m_previous_origin = previous;
    setenv(ORIGIN_VARIABLE, m_server.origin().c_str(), 1);
}

FakeSpeechApi::~FakeSpeechApi()
{
    release_held();
    m_server.stop();
    if (m_previous_origin)
        setenv(ORIGIN_VARIABLE, m_previous_origin->c_str(), 1);
    else
        unsetenv(ORIGIN_VARIABLE);
}

void FakeSpeechApi::reply(int status, std::string body, std::string content_type)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_body = std::move(body);
    m_content_type = std::move(content_type);
    m_head_only_length.reset();
}

void FakeSpeechApi::reply_head_only(int status, size_t length)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_content_type = "application/json";
    m_head_only_length = length;
}

void FakeSpeechApi::reply_text(std::string const& text)
{
    reply(200, nlohmann::json { { "text", text } }.dump());
}

void FakeSpeechApi::hold_next_replies(size_t count)
{
    std::lock_guard lock(m_mutex);
    m_to_hold = count;
    m_released = false;
}

void FakeSpeechApi::release_held()
{
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_release.notify_all();
}

size_t FakeSpeechApi::released_replies() const
{
    std::lock_guard lock(m_mutex);
    return m_released_replies;
}

std::vector<FakeSpeechApi::Recorded> FakeSpeechApi::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

}
