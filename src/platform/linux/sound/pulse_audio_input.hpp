#pragma once

#include "platform/audio_input.hpp"

#include <memory>
#include <mutex>

namespace tessaryn::platform {

class PulseConnection;

// The connection the last dropped stream leaves for the next stream: a stop then does not
// wait for its loop thread to end, and the next start does not wait for a new handshake.
struct SpareStreamConnection {
    std::mutex mutex;
    std::shared_ptr<PulseConnection> connection;
};

// The microphone on PulseAudio (or PipeWire's PulseAudio server): the server's default
// source, its sample spec, and float32 record streams on it. A server that is not
// running is "no default device"; nothing is spawned.
class PulseAudioInput final : public AudioInput {
public:
    PulseAudioInput();
    ~PulseAudioInput() override;

    [[nodiscard]] Result<std::string> default_input_device() override;
    [[nodiscard]] Result<std::string> device_name(std::string const& device) override;
    [[nodiscard]] Result<AudioInputConfig> default_input_config(std::string const& device) override;
    [[nodiscard]] Result<std::unique_ptr<AudioStream>> build_input_stream(std::string const& device,
        AudioInputConfig const& config, AudioDataCallback on_data, AudioErrorCallback on_error) override;

private:
    // The connection to the server, made on first use and again after it broke.
    Result<std::shared_ptr<PulseConnection>> connection();

    std::mutex m_mutex;
    std::shared_ptr<PulseConnection> m_connection;
    std::shared_ptr<SpareStreamConnection> m_spare = std::make_shared<SpareStreamConnection>();
};

}
