#include "base/http/http_client.hpp"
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
