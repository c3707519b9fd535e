#pragma once

#include "engine/model_loader.hpp"
#include "synth_model/synth_model.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tessaryn::engine::test {

using Bytes = std::vector<uint8_t>;

// The tiny random model, generated once per test binary.
inline Bytes const& tiny_random_bytes()
{
    static Bytes const bytes = synth::model_bytes(synth::tiny(synth::Kind::Random));
    return bytes;
}

inline std::expected<Model, std::string> load_bytes(Bytes const& bytes, bool tell_size = true)
{
    size_t at = 0;
    ModelReader reader = [&](void* dst, size_t size) {
        size_t n = std::min(size, bytes.size() - at);
        if (n == 0)
            return n;
        std::memcpy(dst, bytes.data() + at, n);
        at += n;
        return n;
    };
    return load_model(reader, tell_size ? std::optional<uint64_t>(bytes.size()) : std::nullopt);
}

// A fixed, speech-free clip of `n` samples in [-0.5, 0.5).
inline std::vector<float> noise(size_t n)
{
    std::vector<float> samples(n);
    uint32_t x = 12345;
    for (auto& s : samples) {
        x = x * 1664525u + 1013904223u;
        s = static_cast<float>(static_cast<int32_t>(x)) / 4294967296.0f;
    }
    return samples;
}

inline int32_t read_i32(Bytes const& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

inline void write_i32(Bytes& b, size_t at, int32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// Offset of the first tensor record.
inline size_t tensors_offset(Bytes const& b)
{
    size_t at = 4 + 11 * 4;
    at += 8 + static_cast<size_t>(read_i32(b, at)) * static_cast<size_t>(read_i32(b, at + 4)) * 4;
    int32_t count = read_i32(b, at);
    at += 4;
    for (int32_t i = 0; i < count; ++i)
        at += 4 + static_cast<size_t>(read_i32(b, at));
    return at;
}

struct Record {
    size_t offset; // of n_dims
    size_t name_offset;
    size_t end;
};

inline std::optional<Record> find_record(Bytes const& b, std::string const& name)
{
    for (size_t at = tensors_offset(b); at < b.size();) {
        auto n_dims = static_cast<size_t>(read_i32(b, at));
        auto name_length = static_cast<size_t>(read_i32(b, at + 4));
        int32_t type = read_i32(b, at + 8);
        size_t count = 1;
        for (size_t i = 0; i < n_dims; ++i)
            count *= static_cast<size_t>(read_i32(b, at + 12 + 4 * i));
        size_t name_at = at + 12 + 4 * n_dims;
        size_t end = name_at + name_length + count * (type == 1 ? 2 : 4);
        if (std::string(b.begin() + static_cast<long>(name_at), b.begin() + static_cast<long>(name_at + name_length))
            == name)
            return Record { at, name_at, end };
        at = end;
    }
    return std::nullopt;
}

}
