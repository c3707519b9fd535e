#include "core/audio/capture.hpp"

#include "base/log/log.hpp"

#include <mutex>

namespace tessaryn {

namespace {

    constexpr std::string_view TARGET = log::target::AUDIO;

    // Read only when the line will be printed; an unreadable name prints as empty.
    void log_device_name(platform::AudioInput& input, std::string const& device)
    {
        if (!log::enabled(log::Level::Info, TARGET))
            return;
        auto name = input.device_name(device);
        log::info(TARGET, "Recording device: {}", name ? *name : std::string());
    }

}

Error microphone_config_error(Error cause)
{
    return context("Failed to get microphone config", std::move(cause));
}

Error microphone_open_error(Error cause)
{
    return context("Failed to open microphone stream", std::move(cause));
}

Error microphone_start_error(Error cause)
{
    return context("Failed to start microphone", std::move(cause));
}

void on_audio_input(SampleBuffer& buffer, std::span<float const> samples)
{
    std::lock_guard lock(buffer.mutex);
    buffer.samples.insert(buffer.samples.end(), samples.begin(), samples.end());
}

void on_audio_stream_error(std::string const& message)
{
    log::error(TARGET, "Audio stream error: {}", message);
}

Result<ActiveRecording> start_capture(platform::AudioInput& input)
{
    auto device = input.default_input_device();
    if (!device)
        return fail(NO_MICROPHONE_MESSAGE, device.error());
    log_device_name(input, *device);

    auto config = input.default_input_config(*device);
    if (!config)
        return std::unexpected(microphone_config_error(config.error()));
    log::info(TARGET, "Sample rate: {}Hz, channels: {}", config->sample_rate, config->channels);

    auto buffer = std::make_shared<SampleBuffer>();
    auto stream = input.build_input_stream(
        *device, *config, [buffer](std::span<float const> samples) { on_audio_input(*buffer, samples); },
        on_audio_stream_error);
    if (!stream)
        return std::unexpected(microphone_open_error(stream.error()));

    if (auto started = (*stream)->play(); !started)
        return std::unexpected(microphone_start_error(started.error()));

    return ActiveRecording { std::move(*stream), std::move(buffer), config->sample_rate, config->channels };
}

}
