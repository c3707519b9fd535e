#pragma once

#include "core/dictation/pipeline.hpp"
#include "core/settings/config.hpp"
#include "headless/headless_app.hpp"
#include "headless/in_memory_credential_store.hpp"
#include "headless/recording_automation.hpp"
#include "headless/recording_pasteboard.hpp"
#include "support/fake_json_service.hpp"
#include "support/fake_speech_api.hpp"
#include "support/temp_settings_home.hpp"

#include <memory>

namespace tessaryn::test_support {

// Everything one dictation touches, faked: a temporary settings home (and model folder),
// loopback fakes of the speech API, the AI provider, the maker's proxy and the account
// backend (with a client key set), an in-memory credential store, a recording automation and pasteboard, and a
// headless app with a main loop whose "hud" window starts visible.
struct PipelineHarness {
    TempSettingsHome home;
    FakeSpeechApi speech;
    FakeJsonService claude { "TESSARYN_ANTHROPIC_BASE_URL" };
    FakeJsonService proxy { "TESSARYN_PROXY_BASE_URL" };
    FakeJsonService auth { "TESSARYN_AUTH_BASE_URL" };
    std::shared_ptr<headless::InMemoryCredentialStore> secrets = std::make_shared<headless::InMemoryCredentialStore>();
    std::shared_ptr<headless::RecordingAutomation> automation = std::make_shared<headless::RecordingAutomation>();
    std::shared_ptr<headless::RecordingPasteboard> pasteboard = std::make_shared<headless::RecordingPasteboard>();
    headless::HeadlessApp app { { .workers = 4 } };

    PipelineHarness();
    ~PipelineHarness();

    // Stores the settings record the dictation will load.
    void store(Config const& config);
    // A successful rewrite answer of the AI provider (and the proxy) with this text.
    static std::string claude_answer(std::string const& text);
    // Runs one dictation on this thread and waits for its main-thread work.
    void dictate(
        std::optional<CapturedAudio> audio, std::string mode_id, std::optional<platform::DesktopWindow> target = {});

    static CapturedAudio clip();

private:
    std::optional<std::string> m_previous_data_home;
    std::optional<std::string> m_previous_client_key;
};

}
