#include "core/ai_processor/modes.hpp"
#include "core/ai_processor/rewrite.hpp"
#include "fake_service.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace tessaryn {
namespace {

    using test_support::FakeJsonService;
    using test_support::LogCapture;

    std::string closed_origin()
    {
        test_support::LoopbackServer server;
        server.start();
        auto origin = server.origin();
        server.stop();
        return origin;
    }

    class Rewrite : public ::testing::Test {
    protected:
        Rewrite()
        {
            setenv("TESSARYN_ANTHROPIC_BASE_URL", m_provider.origin().c_str(), 1);
            setenv("TESSARYN_PROXY_BASE_URL", m_proxy.origin().c_str(), 1);
        }
        ~Rewrite() override
        {
            unsetenv("TESSARYN_ANTHROPIC_BASE_URL");
            unsetenv("TESSARYN_PROXY_BASE_URL");
        }

        static ClaudeRoute byok(std::string key = "sk-test") { return { ClaudeRoute::Byok { std::move(key) } }; }
        static ClaudeRoute managed(std::string token = "access-1")
        {
            return { ClaudeRoute::ManagedCloud { std::move(token) } };
        }

        FakeJsonService m_provider { "/v1/messages" };
        FakeJsonService m_proxy { "/api/claude-proxy" };
    };

    TEST_F(Rewrite, ByokSendsTheExactBodyAndHeadersAndCleansTheAnswer)
    {
        LogCapture logs;
        m_provider.reply_with({ 200, R"({"content":[{"type":"text","text":"  Fast \u2014 really fast\n"}]})" });
        std::vector<DictEntry> dictionary { { "Kubernetes", {} }, { "tessaryn", {} } };

        auto result = rewrite_with_mode("  ship it \"now\"\n", "clean-text", dictionary, byok());

        ASSERT_TRUE(result) << result.error().chain();
        EXPECT_EQ(*result, "Fast. Really fast");
        auto seen = m_provider.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].header("x-api-key"), "sk-test");
        EXPECT_EQ(seen[0].header("anthropic-version"), "2023-06-01");
        EXPECT_EQ(seen[0].header("content-type"), "application/json");
        EXPECT_FALSE(seen[0].has_header("authorization"));

        auto system = std::string(find_mode("clean-text")->system_prompt)
            + "\n\nThe user uses these proper nouns; spell them exactly as written: Kubernetes, Tessaryn.";
        auto expected = std::string(R"({"max_tokens":1024,"messages":[{"content":)")
            + R"("Here is the voice note transcript. Apply your mode to it now and output the result.\n\n<voice_note>\n  ship it \"now\"\n\n</voice_note>")"
            + R"(,"role":"user"}],"model":"claude-haiku-4-5-20251001","system":)" + nlohmann::json(system).dump()
            + R"(,"temperature":0.3})";
        EXPECT_EQ(seen[0].body, expected);

        auto lines = logs.lines();
        using test_support::LogLine;
        EXPECT_NE(std::ranges::find(lines,
                      LogLine { log::Level::Info, "tessaryn_lib::ai_processor",
                          "Processing through Claude with mode: Clean Text (route: BYOK)" }),
            lines.end());
        EXPECT_NE(std::ranges::find(
                      lines, LogLine { log::Level::Info, "tessaryn_lib::ai_processor", "Claude returned 17 chars" }),
            lines.end());
        EXPECT_FALSE(logs.mentions("sk-test"));
    }

    TEST_F(Rewrite, ManagedRouteGoesToTheProxyWithOnlyBearerAndContentType)
    {
        LogCapture logs;
        m_proxy.reply_with({ 200, R"({"content":[{"text":"Subject: Hi"}]})" });
        ASSERT_EQ(rewrite_with_mode("hello", "email-draft", {}, managed()), "Subject: Hi");
        m_provider.reply_with({ 200, R"({"content":[{"text":"Subject: Hi"}]})" });
        ASSERT_EQ(rewrite_with_mode("hello", "email-draft", {}, byok()), "Subject: Hi");

        auto seen = m_proxy.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].header("authorization"), "Bearer access-1");
        EXPECT_EQ(seen[0].header("content-type"), "application/json");
        EXPECT_FALSE(seen[0].has_header("x-api-key"));
        EXPECT_FALSE(seen[0].has_header("anthropic-version"));
        // Same body on both routes; an empty dictionary still names the product.
        ASSERT_EQ(m_provider.seen().size(), 1u);
        EXPECT_EQ(seen[0].body, m_provider.seen()[0].body);
        auto body = nlohmann::json::parse(seen[0].body);
        EXPECT_EQ(body["system"],
            std::string(find_mode("email-draft")->system_prompt)
                + "\n\nThe user uses these proper nouns; spell them exactly as written: Tessaryn.");
        EXPECT_TRUE(logs.contains("Processing through Claude with mode: Email Draft (route: Managed Cloud)"));
        EXPECT_FALSE(logs.mentions("access-1"));
    }

    TEST_F(Rewrite, EveryFailedReplyGivesItsMessage)
    {
        struct Case {
            int status;
            std::string body;
            std::string content_type;
            std::string expected;
            bool head_only { false };
        };
        std::string huge = R"({"content":[{"text":")" + std::string(2u << 20, 'a') + R"("}]})";
        // Text the reader can reach, beside a member nested beyond the JSON depth limit.
        std::string deep
            = R"({"content":[{"text":"ok"}],"x":)" + std::string(50000, '[') + std::string(50000, ']') + "}";
        std::vector<Case> cases {
            { 401, R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})",
                "application/json", "Claude API error (401 Unauthorized): invalid x-api-key" },
            { 500, R"({"error":"upstream failed"})", "application/json", "upstream failed" },
            { 502, "<html><body>Bad gateway</body></html>", "text/html", "Failed to parse Claude API response" },
            { 200, "<html>maintenance</html>", "text/html", "Failed to parse Claude API response" },
            { 200, "", "application/json", "Failed to parse Claude API response" },
            { 200, huge, "application/json", "Failed to parse Claude API response" },
            { 200, deep, "application/json", "Failed to parse Claude API response" },
            { 429, R"({"error":{"message":7}})", "application/json",
                "Claude API error (429 Too Many Requests): Unknown API error" },
            { 400, "[1,2]", "application/json", "Claude API error (400 Bad Request): Unknown API error" },
            { 599, "{}", "application/json", "Claude API error (599 <unknown status code>): Unknown API error" },
            { 302, R"({"error":null})", "application/json", "Claude API error (302 Found): Unknown API error" },
            { 200, "", "application/json", "Failed to parse Claude API response", true },
            { 500, "", "application/json", "Failed to parse Claude API response", true },
        };
        for (auto const& [status, body, content_type, expected, head_only] : cases) {
            m_provider.reply_with({ status, body, content_type, head_only });
            auto result = rewrite_with_mode("hi", "eloquence", {}, byok());
            ASSERT_FALSE(result) << status << " " << body.substr(0, 40);
            EXPECT_EQ(result.error().message(), expected) << status << " " << body.substr(0, 40);
        }
    }

    TEST_F(Rewrite, AnswersWithoutUsableTextAreFailures)
    {
        for (auto body : { R"({"content":[]})", R"({"content":[{"type":"text","text":5}]})", R"({"content":"text"})",
                 R"({})", R"(["content"])", R"({"content":[{"type":"text"}]})", R"({"content":[{"text":" \u2003 "}]})",
                 R"({"content":[{"type":"text","text":""}]})",
                 // Nothing a reader could read once the dashes are sentence breaks: a dash,
                 // dashes between spaces, a zero-width space, a NUL, punctuation and a symbol.
                 R"({"content":[{"type":"text","text":"\u2014"}]})",
                 R"({"content":[{"type":"text","text":" \u2013 \u2014 "}]})",
                 R"({"content":[{"type":"text","text":"\u200b"}]})", R"({"content":[{"type":"text","text":"\u0000"}]})",
                 R"({"content":[{"type":"text","text":"\u200b\u2014\u0000?!"}]})",
                 R"({"content":[{"type":"text","text":"\ud83d\udc4d"}]})" }) {
            m_provider.reply_with({ 200, body });
            auto result = rewrite_with_mode("hi", "social-post", {}, byok());
            ASSERT_FALSE(result) << body;
            EXPECT_EQ(result.error().message(), "Claude returned no text") << body;
        }
        // One letter or digit anywhere, in any script, makes it an answer.
        std::pair<std::string, std::string> const answers[] { { "\\u2014 ok", ". Ok" }, { "42", "42" },
            { "\\u00bd", "½" }, { "\\u65e5", "日" } };
        for (auto const& [escaped, expected] : answers) {
            m_provider.reply_with({ 200, R"({"content":[{"type":"text","text":")" + escaped + R"("}]})" });
            EXPECT_EQ(rewrite_with_mode("hi", "social-post", {}, byok()), expected) << escaped;
        }
    }

    TEST_F(Rewrite, UnknownModeRawModeAndMissingKeyNeedNoRequest)
    {
        LogCapture logs;
        auto unknown = rewrite_with_mode("hi", "Clean-Text", {}, byok());
        ASSERT_FALSE(unknown);
        EXPECT_EQ(unknown.error().message(), "Unknown mode: Clean-Text");

        for (auto transcript : { "", "  \n ", " as spoken " }) {
            EXPECT_EQ(rewrite_with_mode(transcript, "raw", {}, byok("")), transcript);
            EXPECT_EQ(rewrite_with_mode(transcript, "raw", {}, managed("")), transcript);
        }
        EXPECT_TRUE(logs.contains("Raw mode — skipping Claude"));

        auto no_key = rewrite_with_mode("hi", "clean-text", {}, byok(""));
        ASSERT_FALSE(no_key);
        EXPECT_EQ(no_key.error().message(),
            "Anthropic API key not set. Add ANTHROPIC_API_KEY to your environment or set it in Settings.");
        EXPECT_FALSE(logs.mentions("Processing through Claude"));
        EXPECT_TRUE(m_provider.seen().empty());
        EXPECT_TRUE(m_proxy.seen().empty());
    }

    TEST_F(Rewrite, UnreachableServiceAndUnsendableCredentialsFailBeforeAnyRequest)
    {
        auto const reach_message = "Failed to reach Claude API — check your internet connection";
        for (auto route : { byok("sk-test\n"), byok("sk\r\nX-Injected: 1"), managed("tok\n") }) {
            auto result = rewrite_with_mode("hi", "clean-text", {}, route);
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message(), reach_message);
            EXPECT_NE(result.error().cause(), nullptr);
        }
        EXPECT_TRUE(m_provider.seen().empty());
        EXPECT_TRUE(m_proxy.seen().empty());

        setenv("TESSARYN_ANTHROPIC_BASE_URL", closed_origin().c_str(), 1);
        auto result = rewrite_with_mode("hi", "clean-text", {}, byok());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), reach_message);
        EXPECT_NE(result.error().cause(), nullptr);
    }

}
}
