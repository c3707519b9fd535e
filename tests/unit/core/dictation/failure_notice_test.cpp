#include "core/dictation/failure_notice.hpp"
#include "core/events/emit.hpp"
#include "core/state/app_state.hpp"
#include "support/inline_app.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace tessaryn;

namespace {

class RecordingNotifier final : public platform::Notifier {
public:
    Result<void> show(platform::Notification const& notification) override
    {
        std::lock_guard lock(mutex);
        bodies.push_back(notification.body);
        return {};
    }
    std::mutex mutex;
    std::vector<std::string> bodies;
};

std::string json_text(std::string const& text)
{
    return nlohmann::json(text).dump();
}

std::string kind_name(FailureKind kind)
{
    return std::string(failure_kind_name(kind));
}

struct WatchFixture : ::testing::Test {
    WatchFixture()
    {
        app.managed_state().manage<AppState>(state);
        FailureNoticeServices services;
        services.run_later = [this](std::chrono::milliseconds delay, std::function<void()> closure) {
            delays.push_back(delay);
            later.push_back(std::move(closure));
        };
        services.notifier = notifier;
        watch_dictation_failures(app, services);
    }

    void start_recording()
    {
        state->is_recording->store(true);
        (void)app.emit("recording-state-changed", true);
        (void)app.emit("recording-state-changed", true);
    }
    void stop_recording()
    {
        state->is_recording->store(false);
        (void)app.emit("recording-state-changed", false);
    }
    void fail(char const* event, FailureKind kind, char const* text) { (void)emit_failure(app, event, kind, text); }
    void run_later()
    {
        auto due = std::move(later);
        later.clear();
        for (auto& closure : due)
            closure();
    }
    bool hud_visible() { return *app.get_window("hud")->is_visible(); }

    headless::HeadlessApp app { test_support::INLINE_APP };
    std::shared_ptr<AppState> state = std::make_shared<AppState>();
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::vector<std::chrono::milliseconds> delays;
    std::vector<std::function<void()>> later;
};

}

// The words come from the kind; the core's text is quoted only where the notice says so.
TEST(FailureNotice, TellsEachFailureInAFewPlainWords)
{
    struct Case {
        char const* event;
        FailureKind kind;
        nlohmann::json payload;
        bool ends_on_hud;
        std::string text;
    };
    for (auto const& c :
        std::vector<Case> {
            { "transcription-error", FailureKind::OpenAiKeyMissing, "any words", true,
                "No API key — open Settings to add your OpenAI key, or turn on Local Whisper." },
            { "transcription-error", FailureKind::EmptyRecording, "any words", true, "Nothing was recorded." },
            { "transcription-error", FailureKind::TranscriptionFailed, "Failed to reach OpenAI:\n  <b>timed out</b>",
                true, "Couldn't transcribe: Failed to reach OpenAI: timed out" },
            // A keyring problem is told as the step it stopped; the core's text names the keyring.
            { "transcription-error", FailureKind::KeyringLocked, "The OpenAI API key is in the locked keyring", true,
                "Couldn't transcribe: The OpenAI API key is in the locked keyring" },
            { "ai-processing-error", FailureKind::KeyringSilent, "The keyring did not answer", false,
                "Couldn't polish the text, so the raw transcript was pasted: The keyring did not answer" },
            { "transcription-result", FailureKind::NothingHeard, "", true, "Nothing was heard in the recording." },
            { "recording-error", FailureKind::NoMicrophone, "No microphone found.", true,
                "No microphone — check that a sound server runs and a microphone is connected." },
            { "paste-fallback", FailureKind::ClipboardOnly, "Press Cmd+V to paste manually.", true,
                "Text is on the clipboard — press Ctrl+V to paste it." },
            { "paste-error", FailureKind::PasteFailed, "Failed to write to clipboard", true,
                "Couldn't paste or copy the text; it is kept in Tessaryn's last result: Failed to write to clipboard" },
            { "ai-processing-error", FailureKind::RewriteFailed, "Unknown mode: x", false,
                "Couldn't polish the text, so the raw transcript was pasted: Unknown mode: x" },
            { "anthropic-key-missing", FailureKind::AnthropicKeyMissing, "Clean Text", false,
                "Clean Text needs an Anthropic key — the raw transcript was pasted. Add the key in Settings." },
        }) {
        SCOPED_TRACE(kind_name(c.kind));
        auto notice = failure_notice(c.event, kind_name(c.kind), c.payload.dump());
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->ends_on_hud, c.ends_on_hud);
        EXPECT_EQ(notice->text, c.text);
    }
    // No kind, no failure: a transcript, a result, a kind the core does not know.
    EXPECT_FALSE(failure_notice("transcription-result", "", json_text("hello")));
    EXPECT_FALSE(failure_notice("ai-processing-result", "", json_text("")));
    EXPECT_FALSE(failure_notice("transcription-error", "no-such-kind", json_text("x")));
    // A hotkey's refusal is the settings page's to tell.
    EXPECT_FALSE(failure_notice("transcription-error", kind_name(FailureKind::ShortcutTaken), json_text("x")));
}

TEST(FailureKind, EachKindHasOneNameThatReadsBack)
{
    std::set<std::string> names;
    for (auto kind : all_failure_kinds()) {
        auto name = kind_name(kind);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(parse_failure_kind(name), kind) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), all_failure_kinds().size());
    EXPECT_FALSE(parse_failure_kind(""));
    // A wrapped error keeps the kind its cause was given.
    auto wrapped
        = context("Failed to register combo hotkey", with_failure_kind(Error("grabbed"), FailureKind::ShortcutTaken));
    EXPECT_EQ(wrapped.kind(), "shortcut-taken");
}

TEST(FailureNotice, ShortensLongAndMarkedUpTextsToPlainText)
{
    EXPECT_EQ(plain_short_text("<html><body><h1>502 Bad Gateway</h1></body></html>", 100), "502 Bad Gateway");
    EXPECT_EQ(plain_short_text("a < b and\t\tc\r\n", 100), "a < b and c");
    EXPECT_EQ(plain_short_text(std::string(10240, 'x'), 160), std::string(160, 'x') + "…");
    // Characters, not bytes: an umlaut is never cut in half.
    EXPECT_EQ(plain_short_text("äöüäöü", 4), "äöüä…");
    EXPECT_EQ(plain_short_text("\xff\xfe", 10), "\uFFFD\uFFFD");
}

TEST_F(WatchFixture, AFailedDictationShowsOnTheHudThenHidesAndNotifiesOnceWhileMainIsHidden)
{
    (void)app.get_window("main")->hide();
    start_recording();
    (void)app.get_window("hud")->show();
    stop_recording();
    fail("transcription-error", FailureKind::OpenAiKeyMissing, "OpenAI API key not set.");
    fail("paste-error", FailureKind::PasteFailed, "Failed to write to clipboard");

    EXPECT_TRUE(hud_visible());
    ASSERT_EQ(delays.size(), 2u);
    EXPECT_EQ(delays[0], HUD_FAILURE_SHOWN_FOR);
    run_later();
    EXPECT_FALSE(hud_visible());
    ASSERT_EQ(notifier->bodies.size(), 1u);
    EXPECT_EQ(notifier->bodies[0], "No API key — open Settings to add your OpenAI key, or turn on Local Whisper.");

    // The next dictation may notify again; markup in an error text reaches the server escaped.
    start_recording();
    stop_recording();
    fail("transcription-error", FailureKind::TranscriptionFailed, "<b>boom</b> & more");
    ASSERT_EQ(notifier->bodies.size(), 2u);
    EXPECT_EQ(notifier->bodies[1], "Couldn't transcribe: boom &amp; more");
}

TEST_F(WatchFixture, ANewRecordingKeepsTheHudThatAnEarlierFailureWouldHide)
{
    fail("transcription-error", FailureKind::EmptyRecording, "Recording was empty");
    EXPECT_TRUE(hud_visible());
    start_recording();
    run_later();
    EXPECT_TRUE(hud_visible());
    // Main is shown: the failure is on the page, no notification.
    EXPECT_TRUE(notifier->bodies.empty());
}

TEST_F(WatchFixture, EachMicrophoneFailureIsAnAttemptOfItsOwn)
{
    (void)app.get_window("main")->hide();
    for (int attempt = 0; attempt < 2; ++attempt)
        fail("recording-error", FailureKind::NoMicrophone, "No microphone found.");
    EXPECT_EQ(notifier->bodies.size(), 2u);
    EXPECT_TRUE(hud_visible());
    run_later();
    EXPECT_FALSE(hud_visible());
}

TEST_F(WatchFixture, SuccessesAndRewriteFailuresLeaveTheHudToThePipeline)
{
    start_recording();
    stop_recording();
    (void)app.emit("transcription-result", std::string("hello"));
    fail("ai-processing-error", FailureKind::RewriteFailed, "Unknown mode: x");
    (void)app.emit("ai-processing-result", std::string("hello"));
    EXPECT_FALSE(hud_visible());
    EXPECT_TRUE(later.empty());
}
