#include "support/log_capture.hpp"
#include "support/pipeline_harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace tessaryn;

using headless::RecordedEvent;
using test_support::PipelineHarness;

namespace {

constexpr char const* KEYSTROKE = "paste: Ctrl+V to the focused window";
constexpr char const* SPOKEN = "i use tessarin on my macbook";
constexpr char const* CORRECTED = "i use Tessaryn on my MacBook";

// A failure event: its message and the kind it names.
RecordedEvent failed(char const* name, char const* message, char const* kind)
{
    return { .name = name, .payload = message, .kind = kind };
}

Config with_key(Config config = {})
{
    config.openai_api_key = "sk-openai";
    config.anthropic_api_key = "sk-ant";
    config.custom_dictionary = { { "MacBook", {} } };
    return config;
}

Config managed(Config config = with_key())
{
    config.anthropic_api_key.clear();
    config.use_managed_cloud = true;
    config.mc_refresh_token = "refresh-old";
    config.mc_access_token = "access-old";
    config.mc_expires_at = 0; // expired: the pipeline must refresh first
    return config;
}

struct PathCase {
    char const* name;
    std::function<void(PipelineHarness&)> arrange;
    std::optional<CapturedAudio> audio;
    char const* mode;
    std::vector<RecordedEvent> events;
    std::optional<std::string> pasted;
};

std::vector<PathCase> path_cases()
{
    auto speech_says = [](char const* text) { return [text](PipelineHarness& h) { h.speech.reply_text(text); }; };
    return {
        { "no captured audio", [](PipelineHarness& h) { h.store(with_key()); }, std::nullopt, "clean-text", {},
            std::nullopt },
        { "empty sample list", [](PipelineHarness& h) { h.store(with_key()); }, CapturedAudio { {}, 16000, 1 },
            "clean-text", { failed("transcription-error", "Recording was empty", "empty-recording") }, std::nullopt },
        { "WAV encoding failed", [](PipelineHarness& h) { h.store(with_key()); }, CapturedAudio { { 0.1f }, 16000, 0 },
            "clean-text", { failed("transcription-error", "Failed to create WAV writer", "transcription-failed") },
            std::nullopt },
        { "OpenAI key missing", [](PipelineHarness& h) { h.store(Config {}); }, PipelineHarness::clip(), "clean-text",
            { failed("transcription-error",
                "OpenAI API key not set. Add OPENAI_API_KEY to your environment or set it in Settings.",
                "openai-key-missing") },
            std::nullopt },
        // Keys in a locked keyring: the dictation says so instead of "not set".
        { "OpenAI key in the locked keyring",
            [](PipelineHarness& h) {
                h.store(with_key());
                h.secrets->locked = true;
            },
            PipelineHarness::clip(), "clean-text",
            { failed("transcription-error",
                "The OpenAI API key is in the locked keyring: unlock the keyring, then try again", "keyring-locked") },
            std::nullopt },
        { "Anthropic key behind a keyring that does not answer",
            [&](PipelineHarness& h) {
                auto config = with_key();
                config.anthropic_api_key.clear();
                h.store(config);
                h.secrets->put("anthropic_api_key", "sk-ant");
                h.secrets->read_problem = platform::CredentialProblem::NoAnswer;
                // The speech key was never stored: the environment gives it, as it may.
                setenv("OPENAI_API_KEY", "sk-openai", 1);
                speech_says(SPOKEN)(h);
            },
            PipelineHarness::clip(), "clean-text",
            { { "transcription-result", CORRECTED },
                failed("ai-processing-error", "The keyring did not answer, so the Anthropic API key could not be read",
                    "keyring-silent"),
                { "ai-processing-result", CORRECTED } },
            CORRECTED },
        { "Managed Cloud session in the locked keyring",
            [&](PipelineHarness& h) {
                auto config = managed();
                config.mc_email = "a@b.c";
                h.store(config);
                h.secrets->locked = true;
                setenv("OPENAI_API_KEY", "sk-openai", 1);
                speech_says(SPOKEN)(h);
            },
            PipelineHarness::clip(), "clean-text",
            { { "transcription-result", CORRECTED },
                failed("ai-processing-error",
                    "The Managed Cloud session is in the locked keyring: unlock the keyring, then try again",
                    "keyring-locked"),
                { "ai-processing-result", CORRECTED } },
            CORRECTED },
        { "recognition failed",
            [](PipelineHarness& h) {
                h.store(with_key());
                h.speech.reply(401, R"({"error":{"message":"Incorrect API key"}})");
            },
            PipelineHarness::clip(), "clean-text",
            { failed("transcription-error", "Whisper API error (401 Unauthorized): Incorrect API key",
                "transcription-failed") },
            std::nullopt },
        { "recognition reply not JSON",
            [](PipelineHarness& h) {
                h.store(with_key());
                h.speech.reply(502, "<html>Bad gateway</html>", "text/html");
            },
            PipelineHarness::clip(), "clean-text",
            { failed("transcription-error", "Failed to parse Whisper API response", "transcription-failed") },
            std::nullopt },
        { "empty transcript",
            [](PipelineHarness& h) {
                h.store(with_key());
                h.speech.reply_text(" \n ");
            },
            PipelineHarness::clip(), "clean-text", { failed("transcription-result", "", "nothing-heard") },
            std::nullopt },
        { "raw mode",
            [&](PipelineHarness& h) {
                h.store(managed());
                speech_says(SPOKEN)(h);
            },
            PipelineHarness::clip(), "raw",
            { { "transcription-result", CORRECTED }, { "ai-processing-result", CORRECTED } }, CORRECTED },
        { "rewritten with the own key",
            [&](PipelineHarness& h) {
                h.store(with_key());
                speech_says(SPOKEN)(h);
                h.claude.answer("/v1/messages", 200, PipelineHarness::claude_answer("I use Tessaryn on my MacBook."));
            },
            PipelineHarness::clip(), "clean-text",
            { { "transcription-result", CORRECTED }, { "ai-processing-result", "I use Tessaryn on my MacBook." } },
            "I use Tessaryn on my MacBook." },
        { "rewritten through the managed route",
            [&](PipelineHarness& h) {
                h.store(managed());
                speech_says(SPOKEN)(h);
                h.auth.answer("/auth/v1/token", 200,
                    R"({"access_token":"access-new","refresh_token":"refresh-new","expires_in":3600,"user":{"email":"a@b.c"}})");
                h.proxy.answer("/api/claude-proxy", 200, PipelineHarness::claude_answer("Managed answer."));
            },
            PipelineHarness::clip(), "email-draft",
            { { "transcription-result", CORRECTED }, { "ai-processing-result", "Managed answer." } },
            "Managed answer." },
        { "Anthropic key missing",
            [&](PipelineHarness& h) {
                auto config = with_key();
                config.anthropic_api_key.clear();
                h.store(config);
                speech_says(SPOKEN)(h);
            },
            PipelineHarness::clip(), "clean-text",
            { { "transcription-result", CORRECTED },
                failed("anthropic-key-missing", "Clean Text", "anthropic-key-missing"),
                { "ai-processing-result", CORRECTED } },
            CORRECTED },
        { "token refresh failed",
            [&](PipelineHarness& h) {
                h.store(managed());
                speech_says(SPOKEN)(h);
                h.auth.answer("/auth/v1/token", 400, R"({"error_description":"Invalid Refresh Token: Already Used"})");
            },
            PipelineHarness::clip(), "clean-text",
            { { "transcription-result", CORRECTED },
                failed("ai-processing-error", "Your Managed Cloud session expired. Open Settings and sign in again.",
                    "rewrite-failed"),
                { "ai-processing-result", CORRECTED } },
            CORRECTED },
        { "rewriting failed",
            [&](PipelineHarness& h) {
                h.store(with_key());
                speech_says(SPOKEN)(h);
                h.claude.answer("/v1/messages", 500, R"({"error":{"type":"api_error","message":"Overloaded"}})");
            },
            PipelineHarness::clip(), "clean-text",
            { { "transcription-result", CORRECTED },
                failed("ai-processing-error", "Claude API error (500 Internal Server Error): Overloaded",
                    "rewrite-failed") },
            CORRECTED },
        { "rewriting reply not JSON",
            [&](PipelineHarness& h) {
                h.store(with_key());
                speech_says(SPOKEN)(h);
                h.claude.answer("/v1/messages", 200, "<html>captive portal</html>", "text/html");
            },
            PipelineHarness::clip(), "clean-text",
            { { "transcription-result", CORRECTED },
                failed("ai-processing-error", "Failed to parse Claude API response", "rewrite-failed") },
            CORRECTED },
        { "unknown mode",
            [&](PipelineHarness& h) {
                h.store(managed());
                speech_says(SPOKEN)(h);
            },
            PipelineHarness::clip(), "no-such-mode",
            { { "transcription-result", CORRECTED },
                failed("ai-processing-error", "Unknown mode: no-such-mode", "rewrite-failed") },
            CORRECTED },
        // An answer without text would paste nothing and lose the user's words.
        { "empty rewrite falls back to the transcript",
            [&](PipelineHarness& h) {
                h.store(with_key());
                speech_says(SPOKEN)(h);
                h.claude.answer("/v1/messages", 200, R"({"content":[]})");
            },
            PipelineHarness::clip(), "clean-text",
            { { "transcription-result", CORRECTED },
                failed("ai-processing-error", "Claude returned no text", "rewrite-failed") },
            CORRECTED },
        { "blank rewrite on the managed route falls back to the transcript",
            [&](PipelineHarness& h) {
                h.store(managed());
                speech_says(SPOKEN)(h);
                h.auth.answer("/auth/v1/token", 200,
                    R"({"access_token":"access-new","refresh_token":"refresh-new","expires_in":3600,"user":{"email":"a@b.c"}})");
                h.proxy.answer("/api/claude-proxy", 200, R"({"content":[{"type":"text","text":" \n\u2003 "}]})");
            },
            PipelineHarness::clip(), "clean-text",
            { { "transcription-result", CORRECTED },
                failed("ai-processing-error", "Claude returned no text", "rewrite-failed") },
            CORRECTED },
    };
}

}

TEST(PipelinePaths, EachPathSendsExactlyItsEventsAndPastesWhatItShould)
{
    for (auto const& c : path_cases()) {
        SCOPED_TRACE(c.name);
        PipelineHarness harness;
        c.arrange(harness);
        harness.dictate(c.audio, c.mode);

        EXPECT_EQ(harness.app.events(), c.events);
        if (c.pasted) {
            EXPECT_EQ(harness.pasteboard->writes(), (std::vector<std::string> { *c.pasted }));
            EXPECT_EQ(harness.automation->calls(), (std::vector<std::string> { KEYSTROKE }));
        } else {
            EXPECT_TRUE(harness.pasteboard->calls().empty());
            EXPECT_TRUE(harness.automation->calls().empty());
        }
        // A dictation that reaches the paste hides the HUD, and so does one that ends without
        // any event; one that ends on a failure event leaves it to the failure notice, which
        // shows the failure and then hides it.
        bool const hidden = c.pasted.has_value() || c.events.empty();
        EXPECT_EQ(*harness.app.window("hud")->is_visible(), !hidden);
    }
}

// After the answer's own clean-up nothing readable is left: the user's words are pasted.
TEST(PipelinePaths, AnAnswerWithoutALetterOrDigitPastesTheTranscript)
{
    for (auto const& answer :
        { std::string("\u2014"), std::string(" \u2013 \u2014 "), std::string("\u200b"), std::string(1, '\0') }) {
        PipelineHarness harness;
        harness.store(with_key());
        harness.speech.reply_text(SPOKEN);
        harness.claude.answer("/v1/messages", 200, PipelineHarness::claude_answer(answer));
        harness.dictate(PipelineHarness::clip(), "clean-text");
        EXPECT_EQ(harness.app.events(),
            (std::vector<RecordedEvent> { { "transcription-result", CORRECTED },
                failed("ai-processing-error", "Claude returned no text", "rewrite-failed") }));
        EXPECT_EQ(harness.pasteboard->writes(), (std::vector<std::string> { CORRECTED }));
    }
}

TEST(PipelinePaths, RawAndUnknownModesUseNoKeyTokenOrNetwork)
{
    for (auto const* mode : { "raw", "no-such-mode" }) {
        PipelineHarness harness;
        harness.store(managed());
        harness.speech.reply_text(SPOKEN);
        harness.dictate(PipelineHarness::clip(), mode);
        EXPECT_TRUE(harness.auth.requests().empty()) << mode;
        EXPECT_TRUE(harness.proxy.requests().empty()) << mode;
        EXPECT_TRUE(harness.claude.requests().empty()) << mode;
    }
}

TEST(PipelinePaths, RequestsCarryTheSettingsOfTheDictation)
{
    PipelineHarness harness;
    harness.store(managed());
    harness.speech.reply_text(SPOKEN);
    harness.auth.answer("/auth/v1/token", 200,
        R"({"access_token":"access-new","refresh_token":"refresh-new","expires_in":3600,"user":{"email":"a@b.c"}})");
    harness.proxy.answer("/api/claude-proxy", 200, PipelineHarness::claude_answer("Done — really."));
    harness.dictate(PipelineHarness::clip(), "clean-text");

    auto speech = harness.speech.requests();
    ASSERT_EQ(speech.size(), 1u);
    EXPECT_EQ(speech[0].authorization, "Bearer sk-openai");
    EXPECT_EQ(speech[0].parts.at(2).content, "Tessaryn is a Mac dictation app. Proper nouns I use: Tessaryn, MacBook.");
    EXPECT_EQ(speech[0].parts.at(0).content.substr(0, 4), "RIFF");
    EXPECT_EQ(speech[0].parts.at(0).content.size(), 44u + 12u);

    auto proxied = harness.proxy.requests();
    ASSERT_EQ(proxied.size(), 1u);
    EXPECT_EQ(proxied[0].headers["authorization"], "Bearer access-new");
    EXPECT_NE(proxied[0].body.find(CORRECTED), std::string::npos);
    // The answer's dashes become sentence breaks before it is pasted.
    EXPECT_EQ(harness.pasteboard->writes().size(), 1u);
    EXPECT_EQ(harness.pasteboard->writes()[0].find("—"), std::string::npos);
}

TEST(PipelinePaths, FuzzySwitchAndDictionaryComeFromTheStoredSettings)
{
    PipelineHarness harness;
    auto config = with_key();
    config.custom_dictionary = { { "Kubernetes", { "cube and eighties" } } };
    config.dictionary_fuzzy_disabled = true;
    harness.store(config);
    harness.speech.reply_text("cube and eighties and kubernetess");
    harness.dictate(PipelineHarness::clip(), "raw");
    EXPECT_EQ(harness.pasteboard->writes(), (std::vector<std::string> { "Kubernetes and kubernetess" }));
}

TEST(PipelinePaths, TargetIsActivatedBeforeThePasteAndLogsFollowTheStages)
{
    PipelineHarness harness;
    harness.store(with_key());
    harness.speech.reply_text(SPOKEN);
    harness.claude.answer("/v1/messages", 200, PipelineHarness::claude_answer("Done."));
    test_support::LogCapture logs;
    harness.dictate(PipelineHarness::clip(), "clean-text", platform::DesktopWindow { 42, "Text \"Editor\"", "" });

    EXPECT_EQ(harness.automation->calls(),
        (std::vector<std::string> { "activate: Text \"Editor\" #42", "paste: Ctrl+V to Text \"Editor\" #42" }));
    std::vector<std::string> const stages = {
        "Captured 6 samples at 16000Hz",
        "WAV encoded: 56 bytes — sending to Whisper",
        "Using cloud Whisper backend",
        "Sending audio to Whisper API...",
        std::string("✅ Whisper transcription: ") + CORRECTED,
        "Current mode: clean-text",
        "✅ AI processing complete (5 chars)",
        "🪟 hide_hud dispatching to main thread...",
        "🎯 Reactivated target app: Text \"Editor\"",
        "Copied 5 chars to clipboard",
        "✅ Paste complete",
    };
    auto messages = logs.messages();
    size_t at = 0;
    for (auto const& stage : stages) {
        auto found = std::find(messages.begin() + static_cast<long>(at), messages.end(), stage);
        ASSERT_NE(found, messages.end()) << "missing or out of order: " << stage;
        at = static_cast<size_t>(found - messages.begin());
    }
    EXPECT_FALSE(logs.mentions("sk-openai"));
    EXPECT_FALSE(logs.mentions("sk-ant"));
}

TEST(PipelinePaths, LocalRecognitionWithoutAModelFallsBackToTheCloud)
{
    PipelineHarness harness;
    auto config = with_key();
    config.use_local_whisper = true;
    config.openai_api_key.clear();
    harness.store(config);
    test_support::LogCapture logs;
    harness.dictate(PipelineHarness::clip(), "clean-text");
    EXPECT_TRUE(logs.mentions("Local Whisper toggled on but model not found at "));
    EXPECT_EQ(harness.app.events(),
        (std::vector<RecordedEvent> { failed("transcription-error",
            "OpenAI API key not set. Add OPENAI_API_KEY to your environment or set it in Settings.",
            "openai-key-missing") }));
}

TEST(PipelineConcurrency, TwoDictationsBothCompleteAndPasteInTheOrderTheyFinish)
{
    PipelineHarness harness;
    harness.store(with_key());
    harness.speech.reply_text(SPOKEN);
    // The first dictation waits for a slow rewrite; the second (raw) overtakes it.
    harness.claude.answer("/v1/messages", 200, PipelineHarness::claude_answer("Slow rewrite."));
    harness.claude.delay("/v1/messages", std::chrono::milliseconds(400));
    spawn_pipeline(
        harness.app, registered_platform_services(harness.app), PipelineHarness::clip(), "clean-text", std::nullopt);
    spawn_pipeline(
        harness.app, registered_platform_services(harness.app), PipelineHarness::clip(), "raw", std::nullopt);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (harness.pasteboard->writes().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    harness.app.wait_for_main_thread();
    EXPECT_EQ(harness.pasteboard->writes(), (std::vector<std::string> { CORRECTED, "Slow rewrite." }));
    EXPECT_EQ(harness.automation->calls().size(), 2u);
    EXPECT_EQ(harness.speech.requests().size(), 2u);
}

namespace {

// A short time-out for the web services of a dictation while it lives.
class ShortServiceTimeout {
public:
    ShortServiceTimeout() { setenv("TESSARYN_SERVICE_TIMEOUT_SECONDS", "1", 1); }
    ~ShortServiceTimeout() { unsetenv("TESSARYN_SERVICE_TIMEOUT_SECONDS"); }
    ShortServiceTimeout(ShortServiceTimeout const&) = delete;
    ShortServiceTimeout& operator=(ShortServiceTimeout const&) = delete;
};

template<typename Condition> bool eventually(Condition condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool has_event(PipelineHarness& harness, std::string const& name)
{
    auto events = harness.app.events();
    return std::ranges::any_of(events, [&](RecordedEvent const& event) { return event.name == name; });
}

}

// A transcription that never answers fails the dictation at the time-out: the reply that
// comes afterwards pastes nothing, and a dictation made meanwhile pastes as usual.
TEST(PipelineConcurrency, AStalledTranscriptionFailsAtTheTimeOutAndNeverPastesLater)
{
    ShortServiceTimeout timeout;
    PipelineHarness harness;
    harness.store(with_key());
    harness.speech.reply_text(SPOKEN);
    harness.speech.hold_next_replies(1);
    spawn_pipeline(
        harness.app, registered_platform_services(harness.app), PipelineHarness::clip(), "raw", std::nullopt);
    ASSERT_TRUE(eventually([&] { return harness.speech.requests().size() == 1; }));
    spawn_pipeline(
        harness.app, registered_platform_services(harness.app), PipelineHarness::clip(), "raw", std::nullopt);

    ASSERT_TRUE(eventually([&] { return has_event(harness, "transcription-error"); }));
    ASSERT_TRUE(eventually([&] { return harness.pasteboard->writes().size() == 1; }));
    harness.speech.release_held();
    ASSERT_TRUE(eventually([&] { return harness.speech.released_replies() == 1; }));
    harness.app.wait_for_main_thread();

    // The two dictations' events, in whichever order they ran.
    std::vector<RecordedEvent> const events { { "transcription-result", CORRECTED },
        { "ai-processing-result", CORRECTED },
        failed("transcription-error", "Failed to reach Whisper API — check your internet connection",
            "transcription-failed") };
    EXPECT_TRUE(std::ranges::is_permutation(harness.app.events(), events)) << harness.app.events().size();
    EXPECT_EQ(harness.pasteboard->writes(), (std::vector<std::string> { CORRECTED }));
    EXPECT_EQ(harness.automation->calls().size(), 1u);
}

// The rewrite has the same time-out: a stalled answer falls back to the transcript.
TEST(PipelineConcurrency, AStalledRewriteFailsAtTheTimeOutAndPastesTheTranscript)
{
    ShortServiceTimeout timeout;
    PipelineHarness harness;
    harness.store(with_key());
    harness.speech.reply_text(SPOKEN);
    harness.claude.answer("/v1/messages", 200, PipelineHarness::claude_answer("Too late."));
    harness.claude.delay("/v1/messages", std::chrono::milliseconds(2500));
    harness.dictate(PipelineHarness::clip(), "clean-text");
    EXPECT_EQ(harness.app.events(),
        (std::vector<RecordedEvent> { { "transcription-result", CORRECTED },
            failed("ai-processing-error", "Failed to reach Claude API — check your internet connection",
                "rewrite-failed") }));
    EXPECT_EQ(harness.pasteboard->writes(), (std::vector<std::string> { CORRECTED }));
}
