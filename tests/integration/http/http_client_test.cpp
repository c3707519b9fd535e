#include "base/http/http_client.hpp"
#include "support/head_only_reply.hpp"
#include "support/loopback_server.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;

TEST(HttpClient, SendsHeadersBodyAndMultipartAndReadsStatus)
{
    test_support::LoopbackServer fake;
    fake.server().Post("/echo", [](httplib::Request const& request, httplib::Response& response) {
        response.status = 201;
        response.set_header("X-Seen", request.get_header_value("x-api-key"));
        response.set_content(request.body, "application/json");
    });
    fake.server().Post("/form", [](httplib::Request const& request, httplib::Response& response) {
        auto file = request.get_file_value("file");
        response.set_content(file.filename + "|" + file.content_type + "|" + file.content + "|"
                + request.get_file_value("model").content,
            "text/plain");
    });
    fake.start();

    http::Request json { .method = "POST", .url = fake.origin() + "/echo" };
    json.headers.push_back({ "x-api-key", "k" });
    json.body = R"({"a":1})";
    auto reply = http::send(json);
    ASSERT_TRUE(reply) << reply.error().chain();
    EXPECT_EQ(reply->status, 201);
    EXPECT_EQ(reply->body, R"({"a":1})");
    EXPECT_EQ(reply->header("x-seen"), "k");

    http::Request form { .method = "POST", .url = fake.origin() + "/form" };
    form.form.push_back({ .name = "file", .data = "RIFF", .file_name = "audio.wav", .content_type = "audio/wav" });
    form.form.push_back({ .name = "model", .data = "whisper-1" });
    reply = http::send(form);
    ASSERT_TRUE(reply) << reply.error().chain();
    EXPECT_EQ(reply->body, "audio.wav|audio/wav|RIFF|whisper-1");
}

TEST(HttpClient, TransportFailureAndOversizedBodyAreErrors)
{
    test_support::LoopbackServer fake;
    fake.server().Get("/big", [](httplib::Request const&, httplib::Response& response) {
        response.set_content(std::string(4096, 'x'), "text/plain");
    });
    fake.start();
    auto port = fake.port();

    http::Request big { .url = fake.origin() + "/big", .max_response_bytes = 1000 };
    EXPECT_FALSE(http::send(big));
    fake.stop();
    auto refused = http::send(http::Request { .url = "http://127.0.0.1:" + std::to_string(port) + "/big" });
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().message().empty());
}

TEST(HttpClient, TheStatusIsAnnouncedWhenTheHeadIsCompleteOnceForTheFinalReply)
{
    test_support::LoopbackServer fake;
    fake.server().Get("/head-only", [](httplib::Request const&, httplib::Response& response) {
        test_support::answer_head_only(response, 200, 100, "application/octet-stream");
    });
    fake.server().Get(
        "/moved", [](httplib::Request const&, httplib::Response& response) { response.set_redirect("/plain", 302); });
    fake.server().Get("/plain",
        [](httplib::Request const&, httplib::Response& response) { response.set_content("body", "text/plain"); });
    fake.start();

    struct Case {
        std::string path;
        long max_redirects;
        bool completes;
        std::vector<std::pair<long, std::optional<uint64_t>>> starts;
    };
    std::vector<Case> const cases {
        { "/head-only", 0, false, { { 200, 100 } } },
        { "/moved", 10, true, { { 200, 4 } } },
        { "/moved", 0, true, { { 302, 0 } } },
    };
    for (auto const& [path, max_redirects, completes, starts] : cases) {
        SCOPED_TRACE(path + " redirects " + std::to_string(max_redirects));
        std::vector<std::pair<long, std::optional<uint64_t>>> seen;
        bool data_before_start = false;
        http::StreamHandlers handlers {
            .on_start =
                [&](long status, std::optional<uint64_t> length) {
                    seen.emplace_back(status, length);
                    return true;
                },
            .on_data =
                [&](std::string_view) {
                    data_before_start = data_before_start || seen.empty();
                    return true;
                },
        };
        auto result = http::stream({ .url = fake.origin() + path, .max_redirects = max_redirects }, handlers);
        EXPECT_EQ(result.has_value(), completes);
        EXPECT_EQ(seen, starts);
        EXPECT_FALSE(data_before_start);
    }
}

TEST(HttpClient, AsksForNoEncodingAndHandsOverTheBytesAsSent)
{
    test_support::LoopbackServer fake;
    std::string seen_encoding = "none";
    std::string const gzip_bytes(
        "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00", 20);
    fake.server().Get("/gzip", [&](httplib::Request const& request, httplib::Response& response) {
        if (request.has_header("Accept-Encoding"))
            seen_encoding = request.get_header_value("Accept-Encoding");
        response.set_header("Content-Encoding", "gzip");
        response.set_content(gzip_bytes, "application/octet-stream");
    });
    fake.start();

    auto reply = http::send({ .url = fake.origin() + "/gzip" });
    ASSERT_TRUE(reply) << reply.error().chain();
    EXPECT_EQ(seen_encoding, "none");
    EXPECT_EQ(reply->body, gzip_bytes);
}
