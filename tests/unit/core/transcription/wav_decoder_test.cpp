#include "core/audio/wav_decoder.hpp"

#include "wav_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tessaryn::test {
namespace {

    TEST(DecodeWavSamples, IntegerSamplesUseTheirScalesWithoutClamping)
    {
        auto pcm16 = decode_wav_samples(pcm16_wav({ 32767, 0, -32768, 16384 }, 44100, 2));
        ASSERT_TRUE(pcm16) << pcm16.error().chain();
        EXPECT_EQ(pcm16->channels, 2);
        EXPECT_EQ(pcm16->sample_rate, 44100u);
        ASSERT_EQ(pcm16->samples.size(), 4u);
        EXPECT_FLOAT_EQ(pcm16->samples[0], 1.0f);
        EXPECT_FLOAT_EQ(pcm16->samples[1], 0.0f);
        EXPECT_FLOAT_EQ(pcm16->samples[2], -32768.0f / 32767.0f);
        EXPECT_FLOAT_EQ(pcm16->samples[3], 16384.0f / 32767.0f);

        auto pcm8 = decode_wav_samples(wav_file(1, 1, 8000, 8, std::string("\x00\x80\xff", 3)));
        ASSERT_TRUE(pcm8) << pcm8.error().chain();
        EXPECT_EQ(pcm8->samples, (std::vector<float> { -1.0f, 0.0f, 0.9921875f }));

        std::vector<float> floats { 0.5f, -2.0f, 1e-3f };
        auto f32 = decode_wav_samples(wav_file(3, 1, 16000, 32, sample_bytes(floats)));
        ASSERT_TRUE(f32) << f32.error().chain();
        EXPECT_EQ(f32->samples, floats);
    }

    TEST(DecodeWavSamples, FailuresNameTheReadThatFailed)
    {
        struct Case {
            char const* name;
            std::string wav;
            char const* chain;
        };
        std::vector<Case> const cases {
            { "not a RIFF file", "hello, this is not audio",
                "Failed to decode recorded audio for local Whisper: Failed to open WAV reader: no RIFF tag found" },
            { "no fmt chunk", std::string("RIFF\x04\x00\x00\x00WAVE", 12),
                "Failed to decode recorded audio for local Whisper: Failed to open WAV reader: no fmt chunk found" },
            { "zero sample rate", wav_file(1, 1, 0, 16, "\x01\x00"),
                "Failed to decode recorded audio for local Whisper: Failed to open WAV reader: invalid sample rate: "
                "0" },
            { "zero channels", wav_file(1, 0, 16000, 16, "\x01\x00"),
                "Failed to decode recorded audio for local Whisper: Failed to open WAV reader: invalid number of "
                "channels: 0" },
            { "compressed format", wav_file(2, 1, 16000, 4, "\x01\x00"),
                "Failed to decode recorded audio for local Whisper: Failed to open WAV reader: unsupported format tag "
                "2" },
            { "24-bit integers", wav_file(1, 1, 16000, 24, std::string(6, '\x01')),
                "Failed to decode recorded audio for local Whisper: Failed to read i16 sample: cannot read 24-bit "
                "samples "
                "as i16" },
            { "truncated integers", wav_file(1, 1, 16000, 16, std::string(6, '\x01'), 10),
                "Failed to decode recorded audio for local Whisper: Failed to read i16 sample: unexpected end of "
                "data" },
            { "64-bit floats", wav_file(3, 1, 16000, 64, std::string(16, '\x00')),
                "Failed to decode recorded audio for local Whisper: Failed to read f32 sample: cannot read 64-bit "
                "samples "
                "as f32" },
            // A data length of almost 4 GiB over a few bytes must fail, not allocate.
            { "hostile data length", wav_file(3, 1, 16000, 32, std::string(8, '\x00'), 0xfffffff0),
                "Failed to decode recorded audio for local Whisper: Failed to read f32 sample: unexpected end of "
                "data" },
        };
        for (auto const& c : cases) {
            auto decoded = decode_wav_samples(c.wav);
            ASSERT_FALSE(decoded) << c.name;
            EXPECT_EQ(decoded.error().message(), "Failed to decode recorded audio for local Whisper") << c.name;
            EXPECT_EQ(decoded.error().chain(), c.chain) << c.name;
        }
    }

    TEST(DecodeWavSamples, ClipsAskingForTooMuchWorkAreRefusedBeforeReading)
    {
        constexpr char const* RATE_REFUSED = "Failed to decode recorded audio for local Whisper: Failed to open WAV "
                                             "reader: unsupported sample rate of {} Hz: local recognition takes 1000 "
                                             "to 768000 Hz";
        auto rate_refused = [&](uint32_t rate) { return fmt::format(fmt::runtime(RATE_REFUSED), rate); };
        // 30 minutes at 1,000 Hz are 1,800,000 samples, which resample to 28,800,000.
        auto at_1000 = [](size_t samples, uint16_t channels = 1) {
            return wav_file(1, channels, 1000, 8, std::string(samples, '\x80'));
        };
        struct Case {
            char const* name;
            std::string wav;
            std::string chain; // empty: read
        };
        std::vector<Case> const cases {
            // 400 KB at 1 Hz would resample to 3.2e9 values.
            { "1 Hz", pcm16_wav(std::vector<int16_t>(200000, 1), 1), rate_refused(1) },
            { "999 Hz", pcm16_wav({ 1, 2 }, 999), rate_refused(999) },
            { "1000 Hz", pcm16_wav({ 1, 2 }, 1000), "" },
            { "768000 Hz", pcm16_wav({ 1, 2 }, 768000), "" },
            { "768001 Hz", pcm16_wav({ 1, 2 }, 768001), rate_refused(768001) },
            { "4 GHz", pcm16_wav({ 1, 2 }, 4000000000u), rate_refused(4000000000u) },
            { "exactly 30 minutes", at_1000(1800000), "" },
            { "one sample more", at_1000(1800001),
                "Failed to decode recorded audio for local Whisper: the clip lasts over 30 minutes: 28800016 samples "
                "at 16 kHz, at most 28800000" },
            { "30 minutes in two channels", at_1000(3600001, 2), "" },
            { "one sample over 30 minutes at 16 kHz", wav_file(1, 1, 16000, 8, std::string(28800001, '\x80')),
                "Failed to decode recorded audio for local Whisper: the clip lasts over 30 minutes: 28800001 samples "
                "at 16 kHz, at most 28800000" },
        };
        for (auto const& c : cases) {
            auto decoded = decode_wav_samples(c.wav);
            if (c.chain.empty()) {
                EXPECT_TRUE(decoded) << c.name << ": " << decoded.error().chain();
                continue;
            }
            ASSERT_FALSE(decoded) << c.name;
            EXPECT_EQ(decoded.error().chain(), c.chain) << c.name;
        }
    }

    TEST(MixToMono, AveragesWholeFramesAndDropsAPartialOne)
    {
        EXPECT_EQ(mix_to_mono({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, 3), (std::vector<float> { 2, 5, 8 }));
        EXPECT_EQ(mix_to_mono({ 0.5f, -0.5f, 1.0f, 0.0f }, 2), (std::vector<float> { 0.0f, 0.5f }));
        EXPECT_TRUE(mix_to_mono({ 1.0f }, 2).empty());
    }

    TEST(ResampleLinear, LengthsAndNeighboursFollowTheRatio)
    {
        EXPECT_EQ(resample_linear({ 0.25f }, 8000), (std::vector<float> { 0.25f, 0.25f }));
        EXPECT_TRUE(resample_linear({ 0.25f }, 48000).empty());
        EXPECT_TRUE(resample_linear({}, 8000).empty());
        EXPECT_EQ(resample_linear({ 0.0f, 1.0f }, 8000), (std::vector<float> { 0.0f, 0.5f, 1.0f, 1.0f }));
        // 44.1 kHz: 441 samples make 160, halves rounding away from zero.
        EXPECT_EQ(resample_linear(std::vector<float>(441, 1.0f), 44100).size(), 160u);
        EXPECT_EQ(resample_linear(std::vector<float>(3, 1.0f), 32000).size(), 2u); // 1.5 -> 2
    }

    TEST(ResampleLinear, OneSecondOf48kStereoBecomesEveryThirdMonoSample)
    {
        std::vector<float> stereo(96000);
        for (size_t i = 0; i < stereo.size(); ++i)
            stereo[i] = static_cast<float>((i * 7919) % 1000) / 1000.0f - 0.5f;
        auto mono = mix_to_mono(stereo, 2);
        ASSERT_EQ(mono.size(), 48000u);
        auto out = resample_linear(mono, 48000);
        ASSERT_EQ(out.size(), 16000u);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], mono[3 * i]) << i;
    }

}
}
