#include "core/transcription/transcription.hpp"
#include "support/fake_speech_api.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;
using test_support::FakeSpeechApi;

namespace {

std::string const WAV = std::string("RIFF\x24\x00\x00\x00WAVEfmt \0\xff", 18);

}

TEST(TranscribeCloud, SendsThreePartsInOrderWithBearerKeyAndTrimsTheText)
{
    FakeSpeechApi speech;
    speech.reply(200, R"({"text":"  hello world \n","other":1})");
    test_support::LogCapture logs;

    auto text = transcribe_cloud(WAV, "Tessaryn is a Mac dictation app. Proper nouns I use: Tessaryn.", "sk-secret");
    ASSERT_TRUE(text) << text.error().chain();
    EXPECT_EQ(*text, "hello world");

    auto requests = speech.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto const& request = requests[0];
    EXPECT_EQ(request.path, "/v1/audio/transcriptions");
    EXPECT_EQ(request.authorization, "Bearer sk-secret");
    EXPECT_TRUE(request.content_type.starts_with("multipart/form-data; boundary=")) << request.content_type;
    ASSERT_EQ(request.parts.size(), 3u);
    EXPECT_EQ(request.parts[0].name, "file");
    EXPECT_EQ(request.parts[0].filename, "audio.wav");
    EXPECT_EQ(request.parts[0].content_type, "audio/wav");
    EXPECT_EQ(request.parts[0].content, WAV);
    EXPECT_EQ(request.parts[1].name, "model");
    EXPECT_EQ(request.parts[1].content, "whisper-1");
    EXPECT_EQ(request.parts[1].filename, "");
    EXPECT_EQ(request.parts[2].name, "prompt");
    EXPECT_EQ(request.parts[2].content, "Tessaryn is a Mac dictation app. Proper nouns I use: Tessaryn.");

    EXPECT_TRUE(logs.contains("Sending audio to Whisper API..."));
    EXPECT_FALSE(logs.mentions("sk-secret"));
}

TEST(TranscribeCloud, RepliesMapToTheirMessages)
{
    struct Case {
        char const* name;
        int status;
        std::string body;
        char const* content_type;
        bool ok;
        std::string expected;
        // The reply's head arrives and the connection closes before the body.
        bool head_only { false };
    };
    std::string const deep(100000, '[');
    std::string const deep_member = R"({"text":"hi","x":)" + std::string(50000, '[') + std::string(50000, ']') + "}";
    Case const cases[] = {
        { "401 error object", 401, R"({"error":{"message":"Incorrect API key provided"}})", "application/json", false,
            "Whisper API error (401 Unauthorized): Incorrect API key provided" },
        { "400 string error", 400, R"({"error":"bad"})", "application/json", false,
            "Whisper API error (400 Bad Request): Unknown API error" },
        { "500 string error", 500, R"({"error":"boom"})", "application/json", false,
            "Whisper API error (500 Internal Server Error): Unknown API error" },
        { "message not a string", 429, R"({"error":{"message":42}})", "application/json", false,
            "Whisper API error (429 Too Many Requests): Unknown API error" },
        { "not an object", 503, R"([1,2])", "application/json", false,
            "Whisper API error (503 Service Unavailable): Unknown API error" },
        { "status without phrase", 599, R"({})", "application/json", false,
            "Whisper API error (599 <unknown status code>): Unknown API error" },
        { "502 HTML", 502, "<html><body>Bad gateway</body></html>", "text/html", false,
            "Failed to parse Whisper API response" },
        { "500 HTML", 500, "<html>oops</html>", "text/html", false, "Failed to parse Whisper API response" },
        { "200 not JSON", 200, "hello", "text/plain", false, "Failed to parse Whisper API response" },
        { "200 empty body", 200, "", "application/json", false, "Failed to parse Whisper API response" },
        { "200 truncated JSON", 200, R"({"text":"hel)", "application/json", false,
            "Failed to parse Whisper API response" },
        { "200 deeply nested", 200, deep, "application/json", false, "Failed to parse Whisper API response" },
        { "200 member nested too deeply", 200, deep_member, "application/json", false,
            "Failed to parse Whisper API response" },
        { "200 huge body", 200, std::string(9u << 20, ' '), "application/json", false,
            "Failed to parse Whisper API response" },
        { "200 empty object", 200, R"({})", "application/json", true, "" },
        { "200 null text", 200, R"({"text":null})", "application/json", true, "" },
        { "200 number text", 200, R"({"text":12})", "application/json", true, "" },
        { "200 non-object", 200, R"("text")", "application/json", true, "" },
        { "200 unicode blanks", 200, R"({"text":"\u3000 hi\u00a0"})", "application/json", true, "hi" },
        { "201 text", 201, R"({"text":"ok"})", "application/json", true, "ok" },
        { "200 cut after the head", 200, "", "application/json", false, "Failed to parse Whisper API response", true },
        { "401 cut after the head", 401, "", "application/json", false, "Failed to parse Whisper API response", true },
    };
    FakeSpeechApi speech;
    for (auto const& c : cases) {
        if (c.head_only)
            speech.reply_head_only(c.status, 100);
        else
            speech.reply(c.status, c.body, c.content_type);
        auto text = transcribe_cloud(WAV, "prompt", "sk-test");
        if (c.ok) {
            ASSERT_TRUE(text) << c.name << ": " << text.error().chain();
            EXPECT_EQ(*text, c.expected) << c.name;
        } else {
            ASSERT_FALSE(text) << c.name;
            EXPECT_EQ(text.error().message(), c.expected) << c.name;
        }
    }
}

TEST(TranscribeCloud, KeyProblemsFailWithoutARequest)
{
    FakeSpeechApi speech;
    auto empty = transcribe_cloud(WAV, "p", "");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(),
        "OpenAI API key not set. Add OPENAI_API_KEY to your environment or set it in Settings.");

    for (std::string const& key :
        std::vector<std::string> { "sk-test\n", "sk-test\r\nX-Injected: 1", std::string("sk\0x", 4) }) {
        auto broken = transcribe_cloud(WAV, "p", key);
        ASSERT_FALSE(broken);
        EXPECT_EQ(broken.error().message(), "Failed to reach Whisper API — check your internet connection");
    }
    EXPECT_TRUE(speech.requests().empty());
}

TEST(TranscribeCloud, UnreachableServiceFailsWithTheConnectionMessage)
{
    int port = 0;
    {
        FakeSpeechApi speech;
        port = std::stoi(speech.origin().substr(speech.origin().rfind(':') + 1));
    }
    setenv("TESSARYN_OPENAI_BASE_URL", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    auto text = transcribe_cloud(WAV, "p", "sk-test");
    unsetenv("TESSARYN_OPENAI_BASE_URL");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message(), "Failed to reach Whisper API — check your internet connection");
    ASSERT_NE(text.error().cause(), nullptr);
}

TEST(VocabularyPrompt, FirstFiftyTermsJoined)
{
    EXPECT_EQ(vocabulary_prompt({}), "Tessaryn is a Mac dictation app.");
    EXPECT_EQ(vocabulary_prompt({ "Tessaryn" }), "Tessaryn is a Mac dictation app. Proper nouns I use: Tessaryn.");
    std::vector<std::string> terms;
    std::string expected;
    for (int i = 0; i < 60; ++i) {
        terms.push_back("t" + std::to_string(i));
        if (i < 50)
            expected += (i ? ", t" : "t") + std::to_string(i);
    }
    EXPECT_EQ(vocabulary_prompt(terms), "Tessaryn is a Mac dictation app. Proper nouns I use: " + expected + ".");
    EXPECT_EQ(vocabulary_prompt({ "A \"quoted\", term" }),
        "Tessaryn is a Mac dictation app. Proper nouns I use: A \"quoted\", term.");
}
