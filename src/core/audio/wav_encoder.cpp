#include "core/audio/wav_encoder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaryn {

namespace {

    constexpr uint8_t PCM_SUBFORMAT_GUID[16]
        = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

    void put_u16(std::string& out, uint16_t value)
    {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>(value >> 8));
    }

    void put_u32(std::string& out, uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }

    void patch_u32(std::string& out, size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }

    Result<std::string> header(uint32_t sample_rate, uint16_t channels)
    {
        if (channels == 0)
            return fail("channel count must be at least 1");
        uint64_t byte_rate = uint64_t { sample_rate } * channels * 2;
        if (byte_rate > std::numeric_limits<uint32_t>::max())
            return fail("byte rate does not fit the format chunk");

        bool extensible = channels > 2;
        std::string out;
        out += "RIFF";
        put_u32(out, 0); // filled in by finish()
        out += "WAVEfmt ";
        put_u32(out, extensible ? 40 : 16);
        put_u16(out, extensible ? 0xFFFE : 1);
        put_u16(out, channels);
        put_u32(out, sample_rate);
        put_u32(out, static_cast<uint32_t>(byte_rate));
        put_u16(out, static_cast<uint16_t>(channels * 2));
        put_u16(out, 16);
        if (extensible) {
            put_u16(out, 22);
            put_u16(out, 16);
            unsigned mask_bits = std::min<unsigned>(channels, 18);
            put_u32(out, (uint32_t { 1 } << mask_bits) - 1);
            out.append(reinterpret_cast<char const*>(PCM_SUBFORMAT_GUID), sizeof PCM_SUBFORMAT_GUID);
        }
        out += "data";
        put_u32(out, 0); // filled in by finish()
        return out;
    }

}

int16_t wav_sample_from_float(float value)
{
    if (std::isnan(value))
        return 0;
    // The clamp keeps the product inside the 16-bit range; the cast truncates toward zero.
    return static_cast<int16_t>(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
}

Result<std::string> encode_wav(std::span<float const> samples, uint32_t sample_rate, uint16_t channels)
{
    auto wav = header(sample_rate, channels);
    if (!wav)
        return fail("Failed to create WAV writer", wav.error());
    size_t header_size = wav->size();
    uint64_t data_bytes = uint64_t { samples.size() } * 2;
    // Both size fields are 32-bit: a larger clip cannot be written.
    if (header_size - 8 + data_bytes > std::numeric_limits<uint32_t>::max())
        return fail("Failed to write audio sample", Error("WAV data exceeds the 4 GiB limit of the format"));

    // Written in place: appending value by value costs more than the conversion itself.
    wav->resize(header_size + data_bytes);
    auto* out = reinterpret_cast<unsigned char*>(wav->data() + header_size);
    for (float sample : samples) {
        auto value = static_cast<uint16_t>(wav_sample_from_float(sample));
        *out++ = static_cast<unsigned char>(value & 0xFF);
        *out++ = static_cast<unsigned char>(value >> 8);
    }

    patch_u32(*wav, 4, static_cast<uint32_t>(wav->size() - 8));
    patch_u32(*wav, header_size - 4, static_cast<uint32_t>(data_bytes));
    return wav;
}

}
