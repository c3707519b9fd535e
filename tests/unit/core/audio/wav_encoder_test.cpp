#include "core/audio/wav_encoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tessaryn;

namespace {

uint32_t u32_at(std::string const& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    return value;
}

uint16_t u16_at(std::string const& bytes, size_t offset)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

}

TEST(WavEncoder, SampleConversionClampsTruncatesAndZeroesNaN)
{
    struct Case {
        float value;
        int16_t stored;
    };
    Case const cases[] = {
        { 1.5f, 32767 },
        { -1.5f, -32767 },
        { 1.0f, 32767 },
        { -1.0f, -32767 },
        { 0.99999f, 32766 },
        { -0.5f, -16383 },
        { 0.0f, 0 },
        { -0.00001f, 0 },
        { NAN, 0 },
        { INFINITY, 32767 },
        { -INFINITY, -32767 },
    };
    std::vector<float> samples;
    for (auto const& c : cases) {
        EXPECT_EQ(wav_sample_from_float(c.value), c.stored) << c.value;
        samples.push_back(c.value);
    }
    // The file's data chunk holds the same values, in order.
    auto wav = encode_wav(samples, 16000, 1);
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->size(), 44 + 2 * samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<int16_t>(u16_at(*wav, 44 + 2 * i)), cases[i].stored) << cases[i].value;
}

TEST(WavEncoder, MonoAndStereoUseThePlainHeader)
{
    std::vector<float> const samples = { 0.5f, -0.5f, 1.0f };
    auto wav = encode_wav(samples, 48000, 1);
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->size(), 44u + 6u);
    EXPECT_EQ(wav->substr(0, 4), "RIFF");
    EXPECT_EQ(u32_at(*wav, 4), wav->size() - 8);
    EXPECT_EQ(wav->substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32_at(*wav, 16), 16u);
    EXPECT_EQ(u16_at(*wav, 20), 1u);
    EXPECT_EQ(u16_at(*wav, 22), 1u);
    EXPECT_EQ(u32_at(*wav, 24), 48000u);
    EXPECT_EQ(u32_at(*wav, 28), 96000u);
    EXPECT_EQ(u16_at(*wav, 32), 2u);
    EXPECT_EQ(u16_at(*wav, 34), 16u);
    EXPECT_EQ(wav->substr(36, 4), "data");
    EXPECT_EQ(u32_at(*wav, 40), 6u);
    EXPECT_EQ(static_cast<int16_t>(u16_at(*wav, 44)), 16383);
    EXPECT_EQ(static_cast<int16_t>(u16_at(*wav, 46)), -16383);
    EXPECT_EQ(static_cast<int16_t>(u16_at(*wav, 48)), 32767);

    auto stereo = encode_wav(samples, 44100, 2);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(u16_at(*stereo, 20), 1u);
    EXPECT_EQ(u32_at(*stereo, 28), 44100u * 4);
    EXPECT_EQ(u16_at(*stereo, 32), 4u);
}

TEST(WavEncoder, ThreeOrMoreChannelsUseTheExtensibleHeader)
{
    struct Case {
        uint16_t channels;
        uint32_t mask;
    };
    for (auto c : { Case { 3, 0x7 }, Case { 18, 0x3FFFF }, Case { 20, 0x3FFFF } }) {
        std::vector<float> samples(c.channels, 0.25f);
        auto wav = encode_wav(samples, 16000, c.channels);
        ASSERT_TRUE(wav);
        ASSERT_EQ(wav->size(), 68u + samples.size() * 2);
        EXPECT_EQ(u32_at(*wav, 4), wav->size() - 8);
        EXPECT_EQ(u32_at(*wav, 16), 40u);
        EXPECT_EQ(u16_at(*wav, 20), 0xFFFEu);
        EXPECT_EQ(u16_at(*wav, 22), c.channels);
        EXPECT_EQ(u32_at(*wav, 28), 16000u * c.channels * 2);
        EXPECT_EQ(u16_at(*wav, 36), 22u);
        EXPECT_EQ(u16_at(*wav, 38), 16u);
        EXPECT_EQ(u32_at(*wav, 40), c.mask) << c.channels;
        EXPECT_EQ(
            wav->substr(44, 16), std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16));
        EXPECT_EQ(wav->substr(60, 4), "data");
        EXPECT_EQ(u32_at(*wav, 64), samples.size() * 2);
    }
}

TEST(WavEncoder, UnwritableFormatsFailWithTheWriterMessage)
{
    std::vector<float> const samples = { 0.1f };
    auto no_channels = encode_wav(samples, 16000, 0);
    ASSERT_FALSE(no_channels);
    EXPECT_EQ(no_channels.error().message(), "Failed to create WAV writer");
    auto huge_rate = encode_wav(samples, 0xFFFFFFFFu, 2);
    ASSERT_FALSE(huge_rate);
    EXPECT_EQ(huge_rate.error().message(), "Failed to create WAV writer");
    auto empty = encode_wav({}, 16000, 1);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 44u);
}
