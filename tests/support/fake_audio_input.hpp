#pragma once

#include "platform/audio_input.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace tessaryn::test_support {

// An audio input whose device and failures the test chooses. The last stream built can
// be fed blocks as if the audio thread delivered them.
class FakeAudioInput final : public platform::AudioInput {
public:
    // Which step fails (with the error text "device said no").
    enum class Failure {
        None,
        NoDevice,
        Config,
        Open,
        Start,
    };

    [[nodiscard]] Result<std::string> default_input_device() override;
    [[nodiscard]] Result<std::string> device_name(std::string const& device) override;
    [[nodiscard]] Result<platform::AudioInputConfig> default_input_config(std::string const& device) override;
    [[nodiscard]] Result<std::unique_ptr<platform::AudioStream>> build_input_stream(std::string const& device,
        platform::AudioInputConfig const& config, platform::AudioDataCallback on_data,
        platform::AudioErrorCallback on_error) override;

    // Feeds the running stream; false when there is none.
    bool deliver(std::vector<float> const& block);
    void report_error(std::string const& message);

    Failure failure { Failure::None };
    platform::AudioInputConfig config { 48000, 2 };
    std::string name { "Fake Microphone" };
    // Streams alive (built and not destroyed) and started.
    std::shared_ptr<std::atomic<int>> live_streams { std::make_shared<std::atomic<int>>(0) };
    int streams_started { 0 };

private:
    struct Callbacks {
        platform::AudioDataCallback on_data;
        platform::AudioErrorCallback on_error;
    };
    std::weak_ptr<Callbacks> m_current;
};

}
