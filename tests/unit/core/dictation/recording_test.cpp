#include "core/dictation/frontmost_app.hpp"
#include "core/dictation/recording.hpp"
#include "core/services/platform_services.hpp"
#include "core/state/app_state.hpp"
#include "headless/recording_automation.hpp"

#include "support/captured_log.hpp"
#include "support/fake_audio_input.hpp"
#include "support/inline_app.hpp"

#include <gtest/gtest.h>

namespace tessaryn {
namespace {

    using headless::RecordedEvent;
    using test_support::FakeAudioInput;

    using platform::DesktopWindow;

    DesktopWindow const TEXT_EDIT { 0x3a00004, "TextEdit", "textedit" };

    struct HandedOver {
        std::optional<CapturedAudio> audio;
        std::string mode;
        std::optional<DesktopWindow> target;
    };

    class RecordingTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            services->audio = audio;
            services->automation = automation;
            automation->on_front([this] { return answer; });
            app.managed_state().manage(services);
            app.managed_state().manage(state);
            handoff.show_hud = [this](shell::AppHandle&) { ++hud_shown; };
            handoff.spawn_pipeline = [this](shell::AppHandle&, std::optional<CapturedAudio> captured, std::string mode,
                                         std::optional<DesktopWindow> target) {
                pipelines.push_back({ std::move(captured), std::move(mode), std::move(target) });
            };
        }

        void press() { toggle_recording(app, *services, handoff); }
        std::optional<DesktopWindow> target_app()
        {
            std::lock_guard lock(state->target_app->mutex);
            return state->target_app->value;
        }

        test_support::CapturedLog log;
        headless::HeadlessApp app { test_support::INLINE_APP };
        std::shared_ptr<FakeAudioInput> audio { std::make_shared<FakeAudioInput>() };
        std::shared_ptr<headless::RecordingAutomation> automation { std::make_shared<headless::RecordingAutomation>() };
        Result<DesktopWindow> answer { TEXT_EDIT };
        std::shared_ptr<PlatformServices> services { std::make_shared<PlatformServices>() };
        std::shared_ptr<AppState> state { std::make_shared<AppState>() };
        RecordingHandoff handoff;
        int hud_shown { 0 };
        std::vector<HandedOver> pipelines;
    };

    TEST_F(RecordingTest, StartThenStopHandsTheInterleavedSamplesToOnePipeline)
    {
        audio->config = { 44100, 2 };
        {
            std::lock_guard lock(state->current_mode->mutex);
            state->current_mode->value = "email-draft";
        }

        press();
        EXPECT_TRUE(state->is_recording->load());
        EXPECT_EQ(automation->calls(), std::vector<std::string> { "front" });
        EXPECT_EQ(target_app(), TEXT_EDIT);
        EXPECT_EQ(hud_shown, 1);
        EXPECT_EQ(audio->streams_started, 1);
        ASSERT_TRUE(audio->deliver({ 0.1f, -0.1f, 0.2f, -0.2f }));
        ASSERT_TRUE(audio->deliver({ 0.3f, -0.3f }));

        press();
        EXPECT_FALSE(state->is_recording->load());
        EXPECT_EQ(*audio->live_streams, 0) << "the stop must end the capture";
        ASSERT_EQ(pipelines.size(), 1u);
        ASSERT_TRUE(pipelines[0].audio);
        EXPECT_EQ(pipelines[0].audio->samples, (std::vector<float> { 0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f }));
        EXPECT_EQ(pipelines[0].audio->sample_rate, 44100u);
        EXPECT_EQ(pipelines[0].audio->channels, 2u);
        EXPECT_EQ(pipelines[0].mode, "email-draft");
        EXPECT_EQ(pipelines[0].target, TEXT_EDIT);
        EXPECT_EQ(target_app(), TEXT_EDIT) << "a stop never clears the target";

        // Each change once through each window, the start's after the HUD was asked for.
        std::vector<RecordedEvent> const expected {
            { "recording-state-changed", true, "main" },
            { "recording-state-changed", true, "hud" },
            { "recording-state-changed", false, "main" },
            { "recording-state-changed", false, "hud" },
        };
        EXPECT_EQ(app.events(), expected);
        EXPECT_EQ(log.messages("tessaryn_lib::hotkey"),
            (std::vector<std::string> { "▶ Recording STARTED", "🎯 Captured target app: TextEdit",
                "🪟 show_hud dispatching to main thread...", "■ Recording STOPPED, processing..." }));
        EXPECT_EQ(log.messages("tessaryn_lib::audio"),
            (std::vector<std::string> { "Recording device: Fake Microphone", "Sample rate: 44100Hz, channels: 2" }));
    }

    TEST_F(RecordingTest, WithoutTheHudWindowEachChangeIsSentOnce)
    {
        app.remove_window("hud");
        press();
        press();
        EXPECT_EQ(app.payloads("recording-state-changed"), (std::vector<nlohmann::json> { true, false }));
    }

    TEST_F(RecordingTest, FrontmostAnswersThatGiveNoTarget)
    {
        struct Case {
            char const* name;
            Result<DesktopWindow> answer;
        };
        std::vector<Case> const cases {
            { "the desktop cannot tell", fail("This desktop tells no program which window is in front") },
            { "our own window", DesktopWindow { 9, "Tessaryn", "tessaryn" } },
            { "only white space", DesktopWindow { 10, " \n", "" } },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            {
                std::lock_guard lock(state->target_app->mutex);
                state->target_app->value = DesktopWindow { 11, "Earlier", "" };
            }
            answer = c.answer;
            press();
            EXPECT_EQ(target_app(), std::nullopt);
            EXPECT_TRUE(state->is_recording->load()) << "the recording still starts";
            EXPECT_TRUE(
                log.contains("tessaryn_lib::hotkey", "🎯 Could not capture frontmost app, paste may land in Tessaryn"));
            press();
        }
    }

    TEST_F(RecordingTest, FrontmostNameIsDecodedLossilyAndTrimmed)
    {
        answer = DesktopWindow { 12, "\u00a0Caf\xff \"Q\\\"\r\n", "" };
        press();
        EXPECT_EQ(target_app(), (DesktopWindow { 12, "Caf\uFFFD \"Q\\\"", "" }));
    }

    TEST_F(RecordingTest, MicrophoneFailuresRollBackAndTheNextPressStartsAgain)
    {
        struct Case {
            FakeAudioInput::Failure failure;
            char const* message;
        };
        std::vector<Case> const cases {
            { FakeAudioInput::Failure::NoDevice, "No microphone found. Check System Settings → Privacy → Microphone." },
            { FakeAudioInput::Failure::Config, "Failed to get microphone config" },
            { FakeAudioInput::Failure::Open, "Failed to open microphone stream" },
            { FakeAudioInput::Failure::Start, "Failed to start microphone" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.message);
            headless::HeadlessApp fresh { test_support::INLINE_APP };
            fresh.managed_state().manage(services);
            auto fresh_state = std::make_shared<AppState>();
            fresh.managed_state().manage(fresh_state);
            hud_shown = 0;

            audio->failure = c.failure;
            toggle_recording(fresh, *services, handoff);
            EXPECT_FALSE(fresh_state->is_recording->load());
            EXPECT_EQ(hud_shown, 0);
            EXPECT_EQ(fresh.events(),
                (std::vector<RecordedEvent> {
                    { .name = "recording-error", .payload = c.message, .kind = "no-microphone" } }));
            EXPECT_TRUE(log.contains("tessaryn_lib::hotkey", std::string("Microphone error: ") + c.message));
            EXPECT_EQ(*audio->live_streams, 0);
            {
                std::lock_guard lock(fresh_state->target_app->mutex);
                EXPECT_EQ(fresh_state->target_app->value, TEXT_EDIT) << "the window is kept although the start failed";
            }

            audio->failure = FakeAudioInput::Failure::None;
            toggle_recording(fresh, *services, handoff);
            EXPECT_TRUE(fresh_state->is_recording->load()) << "the next press starts, it does not stop";
            EXPECT_EQ(fresh.payloads("recording-state-changed"), (std::vector<nlohmann::json> { true, true }));
            toggle_recording(fresh, *services, handoff);
        }
        EXPECT_EQ(pipelines.size(), cases.size());
    }

    TEST_F(RecordingTest, NoAudioInputAtAllIsNoMicrophone)
    {
        services->audio = nullptr;
        press();
        EXPECT_FALSE(state->is_recording->load());
        EXPECT_EQ(app.payloads("recording-error"),
            std::vector<nlohmann::json> { "No microphone found. Check System Settings → Privacy → Microphone." });
    }

    TEST_F(RecordingTest, StreamErrorsAreLoggedAndTheCaptureGoesOn)
    {
        press();
        audio->report_error("device unplugged");
        EXPECT_TRUE(log.contains("tessaryn_lib::audio", "Audio stream error: device unplugged"));
        EXPECT_TRUE(audio->deliver({ 0.5f }));
        press();
        ASSERT_EQ(pipelines.size(), 1u);
        EXPECT_EQ(pipelines[0].audio->samples, std::vector<float> { 0.5f });
        EXPECT_TRUE(app.payloads("recording-error").empty());
    }

    TEST_F(RecordingTest, QuickPressesHandOverAnEmptyClipAndEachStopSpawnsItsOwnPipeline)
    {
        press();
        press();
        press();
        press();
        ASSERT_EQ(pipelines.size(), 2u);
        EXPECT_TRUE(pipelines[0].audio && pipelines[0].audio->samples.empty());
    }

}
}
