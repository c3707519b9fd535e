#include "support/pipeline_harness.hpp"

#include "core/services/platform_services.hpp"
#include "core/settings/settings_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessaryn::test_support {

PipelineHarness::PipelineHarness()
{
    if (char const* previous = std::getenv("XDG_DATA_HOME"))
        m_previous_data_home = previous;
    setenv("XDG_DATA_HOME", (home.root() / "data").c_str(), 1);
    if (char const* previous = std::getenv("TESSARYN_AUTH_PUBLIC_KEY"))
        m_previous_client_key = previous;
    setenv("TESSARYN_AUTH_PUBLIC_KEY", "test-client-key", 1);
    app.managed_state().manage(std::make_shared<PlatformServices>(PlatformServices {
        .credentials = secrets, .automation = automation, .pasteboard = pasteboard, .opener = nullptr }));
    (void)app.get_window("hud")->show();
}

PipelineHarness::~PipelineHarness()
{
    app.wait_for_main_thread();
    if (m_previous_data_home)
        setenv("XDG_DATA_HOME", m_previous_data_home->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (m_previous_client_key)
        setenv("TESSARYN_AUTH_PUBLIC_KEY", m_previous_client_key->c_str(), 1);
    else
        unsetenv("TESSARYN_AUTH_PUBLIC_KEY");
}

void PipelineHarness::store(Config const& config)
{
    auto saved = save_config(*secrets, config);
    ASSERT_TRUE(saved) << saved.error().chain();
}

std::string PipelineHarness::claude_answer(std::string const& text)
{
    return nlohmann::json { { "content", { { { "type", "text" }, { "text", text } } } } }.dump();
}

void PipelineHarness::dictate(
    std::optional<CapturedAudio> audio, std::string mode_id, std::optional<platform::DesktopWindow> target)
{
    process_recording(app, registered_platform_services(app), std::move(audio), std::move(mode_id), std::move(target));
    app.wait_for_main_thread();
}

CapturedAudio PipelineHarness::clip()
{
    return { { 0.0f, 0.25f, -0.25f, 0.5f, -0.5f, 0.0f }, 16000, 1 };
}

}
