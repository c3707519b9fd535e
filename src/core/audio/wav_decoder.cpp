#include "core/audio/wav_decoder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace tessaryn {

namespace {

    constexpr char const* DECODE_FAILED = "Failed to decode recorded audio for local Whisper";
    constexpr uint16_t FORMAT_PCM = 1;
    constexpr uint16_t FORMAT_FLOAT = 3;
    constexpr uint16_t FORMAT_EXTENSIBLE = 0xfffe;

    struct Format {
        bool is_float = false;
        uint16_t channels = 0;
        uint32_t sample_rate = 0;
        uint16_t bits = 0;
    };

    struct Header {
        Format format;
        std::string_view data;
        size_t declared_size = 0; // may exceed the bytes present
    };

    uint16_t u16_at(std::string_view bytes, size_t at)
    {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
    }

    uint32_t u32_at(std::string_view bytes, size_t at)
    {
        return static_cast<uint32_t>(u16_at(bytes, at)) | (static_cast<uint32_t>(u16_at(bytes, at + 2)) << 16);
    }

    Result<Format> parse_format(std::string_view chunk)
    {
        if (chunk.size() < 16)
            return fail("invalid fmt chunk size " + std::to_string(chunk.size()));
        uint16_t tag = u16_at(chunk, 0);
        Format format { false, u16_at(chunk, 2), u32_at(chunk, 4), u16_at(chunk, 14) };
        if (tag == FORMAT_EXTENSIBLE) {
            if (chunk.size() < 40)
                return fail("invalid extensible fmt chunk size " + std::to_string(chunk.size()));
            tag = u16_at(chunk, 24); // first two bytes of the sub-format GUID
        }
        if (tag != FORMAT_PCM && tag != FORMAT_FLOAT)
            return fail("unsupported format tag " + std::to_string(tag));
        format.is_float = tag == FORMAT_FLOAT;
        if (format.channels == 0)
            return fail("invalid number of channels: 0");
        if (format.sample_rate == 0)
            return fail("invalid sample rate: 0");
        if (format.bits == 0 || format.bits % 8 != 0 || format.bits > 64)
            return fail("invalid bits per sample: " + std::to_string(format.bits));
        return format;
    }

    Result<Header> parse_header(std::string_view wav)
    {
        if (wav.size() < 12 || wav.substr(0, 4) != "RIFF")
            return fail("no RIFF tag found");
        if (wav.substr(8, 4) != "WAVE")
            return fail("no WAVE tag found");
        std::optional<Format> format;
        for (size_t at = 12; at + 8 <= wav.size();) {
            std::string_view id = wav.substr(at, 4);
            size_t size = u32_at(wav, at + 4);
            size_t body = at + 8;
            if (id == "data") {
                if (!format)
                    return fail("data chunk before fmt chunk");
                return Header { *format, wav.substr(body, std::min(size, wav.size() - body)), size };
            }
            if (size > wav.size() - body)
                return fail("chunk '" + std::string(id) + "' runs past the end of the file");
            if (id == "fmt ") {
                TRY_ASSIGN(parsed, parse_format(wav.substr(body, size)));
                format = parsed;
            }
            at = body + size + (size % 2);
        }
        return fail(format ? "no data chunk found" : "no fmt chunk found");
    }

    // The work a clip asks for follows from its header: outside these rates a small file
    // could ask for billions of resampled values, or round to none.
    constexpr uint32_t MIN_SAMPLE_RATE = 1000;
    constexpr uint32_t MAX_SAMPLE_RATE = 768000;
    constexpr uint32_t TARGET_RATE = 16000;
    constexpr uint64_t MAX_SECONDS = 30 * 60;

    Result<void> check_rate(Format const& format)
    {
        if (format.sample_rate < MIN_SAMPLE_RATE || format.sample_rate > MAX_SAMPLE_RATE)
            return fail(fmt::format("unsupported sample rate of {} Hz: local recognition takes {} to {} Hz",
                format.sample_rate, MIN_SAMPLE_RATE, MAX_SAMPLE_RATE));
        return {};
    }

    // Checked before any sample is read: the length of the clip once mixed and resampled.
    Result<void> check_length(Format const& format, size_t samples)
    {
        uint64_t frames = samples / format.channels;
        uint64_t at_target = frames;
        if (format.sample_rate != TARGET_RATE)
            at_target = static_cast<uint64_t>(
                std::llround(static_cast<double>(frames) * TARGET_RATE / static_cast<double>(format.sample_rate)));
        if (at_target > MAX_SECONDS * TARGET_RATE)
            return fail(fmt::format("the clip lasts over {} minutes: {} samples at 16 kHz, at most {}",
                MAX_SECONDS / 60, at_target, MAX_SECONDS * TARGET_RATE));
        return {};
    }

    Error read_failure(char const* what, std::string reason)
    {
        return Error(DECODE_FAILED, Error(what, Error(std::move(reason))));
    }

    // A data chunk that declares more values than the file holds fails as the read that
    // runs out would; the values before are of no use then. Checked first, so that the
    // loops below convert without a test per value.
    Result<std::vector<float>> read_floats(Header const& h, size_t count)
    {
        if (h.format.bits != 32)
            return std::unexpected(read_failure(
                "Failed to read f32 sample", "cannot read " + std::to_string(h.format.bits) + "-bit samples as f32"));
        if (count > h.data.size() / 4)
            return std::unexpected(read_failure("Failed to read f32 sample", "unexpected end of data"));
        std::vector<float> samples(count);
        auto const* in = reinterpret_cast<unsigned char const*>(h.data.data());
        for (size_t i = 0; i < count; ++i, in += 4) {
            uint32_t bits = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
            std::memcpy(&samples[i], &bits, sizeof bits);
        }
        return samples;
    }

    Result<std::vector<float>> read_integers(Header const& h, size_t count)
    {
        if (h.format.bits != 8 && h.format.bits != 16)
            return std::unexpected(read_failure(
                "Failed to read i16 sample", "cannot read " + std::to_string(h.format.bits) + "-bit samples as i16"));
        size_t width = h.format.bits / 8;
        if (count > h.data.size() / width)
            return std::unexpected(read_failure("Failed to read i16 sample", "unexpected end of data"));
        float const scale = h.format.bits == 16 ? 32767.0f : std::ldexp(1.0f, h.format.bits - 1);
        std::vector<float> samples(count);
        auto const* in = reinterpret_cast<unsigned char const*>(h.data.data());
        if (width == 2) {
            for (size_t i = 0; i < count; ++i, in += 2)
                samples[i] = static_cast<float>(static_cast<int16_t>(uint16_t(in[0] | in[1] << 8))) / scale;
        } else {
            for (size_t i = 0; i < count; ++i)
                samples[i] = static_cast<float>(static_cast<int>(in[i]) - 128) / scale;
        }
        return samples;
    }

}

Result<DecodedAudio> decode_wav_samples(std::string_view wav)
{
    auto header = parse_header(wav);
    if (!header)
        return fail(DECODE_FAILED, context("Failed to open WAV reader", header.error()));
    if (auto rate = check_rate(header->format); !rate)
        return fail(DECODE_FAILED, context("Failed to open WAV reader", rate.error()));
    size_t width = header->format.bits / 8;
    size_t count = header->declared_size / width;
    // A data chunk that declares more than the file holds fails when the reading gets there.
    if (auto length = check_length(header->format, std::min(count, header->data.size() / width)); !length)
        return fail(DECODE_FAILED, length.error());
    TRY_ASSIGN(samples, header->format.is_float ? read_floats(*header, count) : read_integers(*header, count));
    return DecodedAudio { std::move(samples), header->format.channels, header->format.sample_rate };
}

std::vector<float> mix_to_mono(std::vector<float> const& samples, uint16_t channels)
{
    if (channels == 0)
        return {};
    size_t frames = samples.size() / channels;
    std::vector<float> mono(frames);
    if (channels == 2) {
        // The common case, in a loop the compiler can vectorise; the same sums as below.
        for (size_t f = 0; f < frames; ++f) {
            float sum = 0.0f;
            sum += samples[2 * f];
            sum += samples[2 * f + 1];
            mono[f] = sum / 2.0f;
        }
        return mono;
    }
    for (size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (size_t c = 0; c < channels; ++c)
            sum += samples[f * channels + c];
        mono[f] = sum / static_cast<float>(channels);
    }
    return mono;
}

std::vector<float> resample_linear(std::vector<float> const& samples, uint32_t sample_rate)
{
    if (samples.empty() || sample_rate == 0)
        return {};
    double ratio = 16000.0 / static_cast<double>(sample_rate);
    size_t n = samples.size();
    auto length = static_cast<size_t>(std::round(ratio * static_cast<double>(n)));
    std::vector<float> out(length);
    for (size_t i = 0; i < length; ++i) {
        double position = static_cast<double>(i) / ratio;
        double k = std::floor(position);
        auto index = static_cast<size_t>(k);
        float a = samples[std::min(index, n - 1)];
        float b = samples[std::min(index + 1, n - 1)];
        auto f = static_cast<float>(position - k);
        out[i] = a + (b - a) * f;
    }
    return out;
}

}
