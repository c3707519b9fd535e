#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaryn::engine {

enum class TensorType : int32_t {
    F32 = 0,
    F16 = 1,
};

// A weight read from the model file: innermost dimension first, data in C order, held
// in the model's arena or where it lies in the mapped file (f16 data then at any
// address, f32 data 4-byte aligned).
struct Tensor {
    TensorType type = TensorType::F32;
    std::array<int64_t, 3> ne { 1, 1, 1 };
    std::span<uint8_t const> data;

    [[nodiscard]] int64_t count() const { return ne[0] * ne[1] * ne[2]; }
    [[nodiscard]] int64_t cols() const { return ne[0]; }
    [[nodiscard]] int64_t rows() const { return ne[1] * ne[2]; }
    [[nodiscard]] float const* f32() const { return reinterpret_cast<float const*>(data.data()); }
    [[nodiscard]] uint16_t const* f16() const { return reinterpret_cast<uint16_t const*>(data.data()); }
};

[[nodiscard]] inline size_t element_size(TensorType type)
{
    return type == TensorType::F16 ? 2 : 4;
}

}
