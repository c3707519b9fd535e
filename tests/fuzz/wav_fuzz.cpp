// Any bytes as a recorded clip: the WAV reader never crashes and holds no more samples
// than the file has bytes; a clip it accepts has channels and a rate from 1,000 to
// 768,000 Hz. Written again as the pipeline writes it (16-bit PCM; refused only when
// the byte rate overflows its field) and read back, the clip keeps its rate, channels
// and length, and each sample becomes the stored 16-bit value over 32767; writing that
// once more gives the same file. Mixed to mono and resampled to 16 kHz, it has the
// lengths the recogniser expects, and no value leaves the range of the values it is
// made of (for values a recording can hold).

#include "core/audio/wav_decoder.hpp"
#include "core/audio/wav_encoder.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace {

using namespace tessaryn;

void check_round_trip(DecodedAudio const& audio)
{
    auto written = encode_wav(audio.samples, audio.sample_rate, audio.channels);
    // The writer refuses only what its 32-bit byte-rate field cannot hold.
    bool writable = uint64_t { audio.sample_rate } * audio.channels * 2 <= UINT32_MAX;
    if (written.has_value() != writable)
        __builtin_trap();
    if (!written)
        return;
    auto again = decode_wav_samples(*written);
    if (!again || again->channels != audio.channels || again->sample_rate != audio.sample_rate
        || again->samples.size() != audio.samples.size())
        __builtin_trap();
    for (size_t i = 0; i < audio.samples.size(); ++i)
        if (again->samples[i] != static_cast<float>(wav_sample_from_float(audio.samples[i])) / 32767.0f)
            __builtin_trap();
    auto rewritten = encode_wav(again->samples, again->sample_rate, again->channels);
    if (!rewritten || *rewritten != *written)
        __builtin_trap();
}

// Within the smallest and largest of `values`, give or take the rounding of one step.
bool within(float value, std::span<float const> values)
{
    auto [low, high] = std::ranges::minmax(values);
    float slack = 1e-6f * std::max(std::fabs(low), std::fabs(high));
    return value >= low - slack && value <= high + slack;
}

void check_mix_and_resample(DecodedAudio const& audio)
{
    // Float files may hold any value; sums and differences of values near the float
    // limit overflow, which no recording comes near.
    std::span<float const> samples(audio.samples);
    if (!std::ranges::all_of(samples, [](float s) { return std::fabs(s) <= 1e18f; }))
        return;
    auto mono = mix_to_mono(audio.samples, audio.channels);
    if (mono.size() != audio.samples.size() / audio.channels)
        __builtin_trap();
    for (size_t f = 0; f < mono.size(); ++f)
        if (!within(mono[f], samples.subspan(f * audio.channels, audio.channels)))
            __builtin_trap();
    auto resampled = resample_linear(mono, audio.sample_rate);
    auto expected = static_cast<size_t>(std::round(16000.0 / audio.sample_rate * static_cast<double>(mono.size())));
    if (resampled.size() != expected)
        __builtin_trap();
    // Each value lies between the two mono samples around its position (or, where the
    // position falls on a sample, next to it).
    std::span<float const> source(mono);
    for (size_t i = 0; i < resampled.size(); ++i) {
        auto at = static_cast<size_t>(static_cast<double>(i) * audio.sample_rate / 16000.0);
        size_t last = std::min(at, source.size() - 1);
        size_t first = last > 0 ? last - 1 : 0;
        if (!within(resampled[i], source.subspan(first, std::min<size_t>(3, source.size() - first))))
            __builtin_trap();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view wav(reinterpret_cast<char const*>(data), size);
    auto audio = decode_wav_samples(wav);
    if (!audio)
        return 0;
    if (audio->channels == 0 || audio->sample_rate < 1000 || audio->sample_rate > 768000
        || audio->samples.size() > size)
        __builtin_trap();
    check_round_trip(*audio);
    check_mix_and_resample(*audio);
    return 0;
}
