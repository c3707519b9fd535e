#pragma once

#include "support/loopback_server.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::test_support {

// A loopback fake of the speech API's "/v1/audio/transcriptions". It records every
// request (header, form parts in the order they arrived) and answers with the scripted
// reply. While it lives, TESSARYN_OPENAI_BASE_URL points at it.
//
//     FakeSpeechApi speech;
//     speech.reply(200, R"({"text":" hello "})");
//     auto text = transcribe_cloud(wav, prompt, "sk-test");
//     EXPECT_EQ(speech.requests().at(0).authorization, "Bearer sk-test");
class FakeSpeechApi {
public:
    struct Part {
        std::string name;
        std::string filename;
        std::string content_type;
        std::string content;
    };
    struct Recorded {
        std::string path;
        std::string authorization;
        std::string content_type;
        std::vector<Part> parts;
    };

    FakeSpeechApi();
    ~FakeSpeechApi();

    void reply(int status, std::string body, std::string content_type = "application/json");
    // The status and headers announcing `length` bytes, then the connection closes.
    void reply_head_only(int status, size_t length);
    // A successful reply whose "text" is the given transcript.
    void reply_text(std::string const& text);
    // Holds the reply to each of the next `count` requests back until release_held() (or
    // the fake's end), as a stalled service would.
    void hold_next_replies(size_t count);
    void release_held();
    // Held replies that are no longer held: sent, or dropped when the client had gone.
    [[nodiscard]] size_t released_replies() const;

    [[nodiscard]] std::vector<Recorded> requests() const;
    [[nodiscard]] std::string origin() const { return m_server.origin(); }

private:
    mutable std::mutex m_mutex;
    int m_status { 200 };
    std::string m_body { R"({"text":""})" };
    std::string m_content_type { "application/json" };
    std::optional<size_t> m_head_only_length;
    std::condition_variable m_release;
    size_t m_to_hold { 0 };
    bool m_released { false };
    size_t m_released_replies { 0 };
    std::vector<Recorded> m_requests;
    std::optional<std::string> m_previous_origin;
    LoopbackServer m_server;
};

}
