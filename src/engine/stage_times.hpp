#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace tessaryn::engine {

// Where the encoder and the decoder spend their time, stage by stage, summed over a run
// (the decoder's over its single-token steps, a prompt's pass being timed whole): for the
// benchmark, which sets a stage's time against the bytes or the arithmetic it does. A
// clock costs a few tens of nanoseconds, a few dozen per token.
enum class Stage : size_t {
    Convolutions,
    EncoderProjections, // the query, key, value and output projections and their layer norms
    EncoderAttention,
    EncoderMlp,
    CrossCache, // the cross-attention keys and values of a window
    SelfAttention, // the decoder's, projections included, from the layer norm on
    CrossAttention,
    DecoderMlp,
    Logits,
    Count,
};

struct StageTimes {
    std::array<double, static_cast<size_t>(Stage::Count)> ms {};

    [[nodiscard]] double operator[](Stage stage) const { return ms[static_cast<size_t>(stage)]; }
    [[nodiscard]] static char const* name(Stage stage);
};

inline char const* StageTimes::name(Stage stage)
{
    static constexpr std::array<char const*, static_cast<size_t>(Stage::Count)> names { "convolutions", "projections",
        "attention", "mlp", "cross cache", "self-attention", "cross-attention", "mlp", "logits" };
    return names[static_cast<size_t>(stage)];
}

// Adds the time since the last lap (or since it was made) to a stage; with no times to
// fill it reads no clock.
//
//     StageClock clock(times);
//     convolutions(...);
//     clock.lap(Stage::Convolutions);
class StageClock {
public:
    explicit StageClock(StageTimes* times)
        : m_times(times)
    {
        if (m_times)
            m_last = Clock::now();
    }

    void lap(Stage stage)
    {
        if (!m_times)
            return;
        auto now = Clock::now();
        m_times->ms[static_cast<size_t>(stage)] += std::chrono::duration<double, std::milli>(now - m_last).count();
        m_last = now;
    }

private:
    using Clock = std::chrono::steady_clock;

    StageTimes* m_times;
    Clock::time_point m_last {};
};

}
