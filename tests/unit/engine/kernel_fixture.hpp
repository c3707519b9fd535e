#pragma once

#include "engine/half.hpp"
#include "engine/kernels.hpp"

#include <cstdint>
#include <vector>

namespace tessaryn::engine::test {

// n values in [-1, 1), the same for the same seed.
inline std::vector<float> values(size_t n, uint32_t seed)
{
    std::vector<float> out(n);
    for (auto& v : out) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f;
    }
    return out;
}

inline std::vector<uint16_t> halves_of(std::vector<float> const& values)
{
    std::vector<uint16_t> out(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = float_to_half(values[i]);
    return out;
}

// Every kernel table this CPU can run: the portable one, then the vector ones.
inline std::vector<kernels::Table const*> tables()
{
    std::vector<kernels::Table const*> out { &kernels::portable() };
    for (auto* t : { kernels::avx2(), kernels::avx512() })
        if (t)
            out.push_back(t);
    return out;
}

}
