#include "dictate_command.hpp"
#include "headless/in_memory_credential_store.hpp"

#include "core/audio/wav_encoder.hpp"
#include "headless/headless_app.hpp"
#include "support/fake_json_service.hpp"
#include "support/fake_speech_api.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace tessaryn;
using nlohmann::json;

namespace {

struct DictateHarness {
    test_support::TempSettingsHome home;
    test_support::FakeSpeechApi speech;
    test_support::FakeJsonService claude { "TESSARYN_ANTHROPIC_BASE_URL" };
    headless::HeadlessApp app { { .workers = 4 } };
    std::filesystem::path clip = home.root() / "clip.wav";

    DictateHarness()
    {
        // Keys from the environment, as the harness is usually run.
        setenv("OPENAI_API_KEY", "sk-openai", 1);
        setenv("ANTHROPIC_API_KEY", "sk-ant", 1);
        std::vector<float> samples(3200, 0.1f);
        auto wav = encode_wav(samples, 16000, 2);
        std::ofstream(clip, std::ios::binary) << *wav;
    }

    std::vector<json> run(dev::DictateOptions const& options, int expected_status = 0)
    {
        std::ostringstream out;
        auto status = dev::run_dictate(
            app, [this] { app.wait_for_main_thread(); }, std::make_shared<headless::InMemoryCredentialStore>(), options,
            out);
        EXPECT_EQ(status, expected_status);
        std::vector<json> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line));
        return lines;
    }
};

json event(char const* name, json payload)
{
    return { { "event", name }, { "payload", std::move(payload) } };
}

// A failure event's line names its kind beside the payload.
json failure(char const* name, json payload, char const* kind)
{
    auto line = event(name, std::move(payload));
    line["kind"] = kind;
    return line;
}

}

TEST(DictateCommand, RewrittenPathPrintsItsEventsTheActivationAndThePaste)
{
    DictateHarness harness;
    harness.speech.reply_text(" send the tessarin build ");
    harness.claude.answer("/v1/messages", 200, R"({"content":[{"type":"text","text":"Send the Tessaryn build."}]})");

    auto options
        = dev::parse_dictate_args({ harness.clip.string(), "--mode", "clean-text", "--target", "Gedit \"2\"" });
    ASSERT_TRUE(options);
    auto lines = harness.run(*options);
    EXPECT_EQ(lines,
        (std::vector<json> {
            event("transcription-result", "send the Tessaryn build"),
            event("ai-processing-result", "Send the Tessaryn build."),
            { { "activate", "Gedit \"2\"" } },
            { { "paste", "Send the Tessaryn build." } },
            { { "done", true } },
        }));

    auto uploads = harness.speech.requests();
    ASSERT_EQ(uploads.size(), 1u);
    // The clip reaches the service as the pipeline encodes it: stereo, 16-bit.
    EXPECT_EQ(uploads[0].parts.at(0).content.size(), 44u + 3200u * 2);
    EXPECT_EQ(uploads[0].authorization, "Bearer sk-openai");
}

TEST(DictateCommand, FallbackPathsStillPasteTheTranscript)
{
    DictateHarness harness;
    harness.speech.reply_text("hello");
    harness.claude.answer("/v1/messages", 200, "{\"content\": [", "application/json");
    auto lines = harness.run({ harness.clip, "email-draft", std::nullopt });
    EXPECT_EQ(lines,
        (std::vector<json> {
            event("transcription-result", "hello"),
            failure("ai-processing-error", "Failed to parse Claude API response", "rewrite-failed"),
            { { "paste", "hello" } },
            { { "done", true } },
        }));
}

TEST(DictateCommand, WithoutAModeTheSavedDefaultIsUsed)
{
    DictateHarness harness;
    harness.speech.reply_text("hello");
    unsetenv("ANTHROPIC_API_KEY");
    auto lines = harness.run({ harness.clip, std::nullopt, std::nullopt });
    EXPECT_EQ(lines.at(1), failure("anthropic-key-missing", "Clean Text", "anthropic-key-missing"));
}

TEST(DictateCommand, UsageAndUnreadableClipsAreErrors)
{
    for (auto const& args : std::vector<std::vector<std::string>> {
             {}, { "--mode" }, { "a.wav", "--mode" }, { "a.wav", "b.wav" }, { "a.wav", "--unknown", "x" } }) {
        auto parsed = dev::parse_dictate_args(args);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message(), "usage: tessaryn-dev dictate <file.wav> [--mode <id>] [--target <app>]");
    }
    DictateHarness harness;
    std::ofstream(harness.home.root() / "not.wav") << "plain text";
    EXPECT_TRUE(harness.run({ harness.home.root() / "not.wav", std::nullopt, std::nullopt }, 2).empty());
    EXPECT_TRUE(harness.run({ harness.home.root() / "missing.wav", std::nullopt, std::nullopt }, 2).empty());
    EXPECT_TRUE(harness.speech.requests().empty());
}
