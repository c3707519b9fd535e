#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tessaryn::engine {

// IEEE 754 binary16 <-> binary32, round to nearest even.
[[nodiscard]] inline float half_to_float(uint16_t h)
{
    uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
    uint32_t exponent = (h >> 10) & 0x1fu;
    uint32_t mantissa = h & 0x3ffu;
    if (exponent == 0x1f)
        return std::bit_cast<float>(sign | 0x7f800000u | (mantissa << 13));
    if (exponent == 0) {
        if (mantissa == 0)
            return std::bit_cast<float>(sign);
        float value = static_cast<float>(mantissa) * (1.0f / 16777216.0f);
        return sign ? -value : value;
    }
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
}

// The f16 value at p, which need not be 2-byte aligned: weights used where they lie in a
// mapped model file sit at whatever offset the file gives them.
[[nodiscard]] inline uint16_t load_half(uint16_t const* p)
{
    uint16_t h;
    std::memcpy(&h, p, sizeof h);
    return h;
}

[[nodiscard]] inline uint16_t float_to_half(float f)
{
    uint32_t x = std::bit_cast<uint32_t>(f);
    uint32_t sign = (x >> 16) & 0x8000u;
    uint32_t magnitude = x & 0x7fffffffu;
    if (magnitude > 0x7f800000u)
        return static_cast<uint16_t>(sign | 0x7e00u);
    if (magnitude >= 0x477ff000u) // rounds to infinity
        return static_cast<uint16_t>(sign | 0x7c00u);
    if (magnitude < 0x38800000u) { // subnormal or zero in half precision
        float value = std::bit_cast<float>(magnitude) * 16777216.0f;
        uint32_t rounded = static_cast<uint32_t>(value);
        float rest = value - static_cast<float>(rounded);
        if (rest > 0.5f || (rest == 0.5f && (rounded & 1u)))
            ++rounded;
        return static_cast<uint16_t>(sign | rounded);
    }
    uint32_t base = magnitude - 0x38000000u; // rebias exponent 127 -> 15
    uint32_t half = base >> 13;
    uint32_t rest = base & 0x1fffu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half;
    return static_cast<uint16_t>(sign | half);
}

}
