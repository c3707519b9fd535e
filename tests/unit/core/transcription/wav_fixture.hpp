#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tessaryn::test {

// A RIFF/WAVE file around raw sample bytes; `data_size` overrides the data chunk's
// declared length.
inline std::string wav_file(
    uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, std::string const& data, int64_t data_size = -1)
{
    std::string out;
    auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<char const*>(&v), 2); };
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<char const*>(&v), 4); };
    out += "RIFF";
    u32(static_cast<uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    u32(16);
    u16(format);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    out += "data";
    u32(data_size < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(data_size));
    out += data;
    return out;
}

template<typename T> std::string sample_bytes(std::vector<T> const& samples)
{
    std::string out(samples.size() * sizeof(T), '\0');
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

inline std::string pcm16_wav(std::vector<int16_t> const& samples, uint32_t rate = 16000, uint16_t channels = 1)
{
    return wav_file(1, channels, rate, 16, sample_bytes(samples));
}

}
