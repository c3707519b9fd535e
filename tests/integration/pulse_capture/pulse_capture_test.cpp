// Recording from the default source of a real PulseAudio server, in whatever format the
// source has (run under scripts/test-env -c pulse; see CMakeLists.txt for the formats).
#include "core/audio/capture.hpp"
#include "core/audio/wav_encoder.hpp"
#include "platform/linux/sound/pulse_audio_input.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>

namespace tessaryn {
namespace {

    using namespace std::chrono_literals;

    std::string env(char const* name)
    {
        char const* value = std::getenv(name);
        return value ? value : "";
    }

    // Half a second of a loud 440 Hz tone, mono.
    std::filesystem::path write_tone()
    {
        std::vector<float> samples(24000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / 48000.0f);
        auto path = std::filesystem::temp_directory_path() / ("tessaryn-tone-" + std::to_string(::getpid()) + ".wav");
        std::ofstream(path, std::ios::binary) << *encode_wav(samples, 48000, 1);
        return path;
    }

    struct Snapshot {
        size_t count { 0 };
        float loudest { 0 };
    };

    Snapshot snapshot(SampleBuffer& buffer)
    {
        std::lock_guard lock(buffer.mutex);
        Snapshot seen { buffer.samples.size(), 0 };
        for (float sample : buffer.samples)
            seen.loudest = std::max(seen.loudest, std::abs(sample));
        return seen;
    }

    TEST(PulseCapture, TheDefaultSourceRecordsInItsOwnFormat)
    {
        if (env("PULSE_SERVER").empty() || env("PULSE_SOURCE_CHANNELS").empty())
            GTEST_SKIP() << "needs scripts/test-env -c pulse";
        auto const rate = static_cast<uint32_t>(std::stoul(env("PULSE_SOURCE_RATE")));
        auto const channels = static_cast<uint16_t>(std::stoul(env("PULSE_SOURCE_CHANNELS")));

        platform::PulseAudioInput input;
        auto recording = start_capture(input);
        ASSERT_TRUE(recording) << recording.error().chain();
        EXPECT_EQ(recording->sample_rate, rate);
        EXPECT_EQ(recording->channels, channels);

        auto tone = write_tone();
        auto const play = "paplay --device=" + env("PULSE_SINK_NAME") + " '" + tone.string() + "'";
        ASSERT_EQ(std::system(play.c_str()), 0);
        std::filesystem::remove(tone);

        // A quarter of a second of frames, and the tone among them.
        size_t const enough = rate / 4 * channels;
        auto deadline = std::chrono::steady_clock::now() + 10s;
        Snapshot seen;
        while ((seen = snapshot(*recording->buffer)).count < enough || seen.loudest < 0.1f) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << seen.count << " samples, loudest " << seen.loudest;
            std::this_thread::sleep_for(20ms);
        }
        recording->stream.reset();
        EXPECT_EQ(snapshot(*recording->buffer).count % channels, 0u) << "whole interleaved frames";
    }

}
}
