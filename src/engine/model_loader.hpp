#pragma once

#include "engine/model.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace tessaryn::engine {

// Where the bytes of a model file come from: read up to `size` bytes into `dst`,
// returning how many were read (0 at the end).
//
//     ModelReader reader = [&](void* dst, size_t size) { return std::fread(dst, 1, size, file); };
using ModelReader = std::function<size_t(void* dst, size_t size)>;

// Reads and checks a whole model file. The error text says what was wrong and where.
// Nothing is allocated beyond what the bytes read so far justify, so a hostile header
// cannot ask for gigabytes.
// `size`, when known, lets the loader refuse a tensor that runs past the end before
// allocating it.
[[nodiscard]] std::expected<Model, std::string> load_model(
    ModelReader const& reader, std::optional<uint64_t> size = std::nullopt);

// Checks a model file without reading its tensor data: the magic, the hyper-parameters,
// the mel filters, the vocabulary and every tensor record's header, each record's data
// skipped by the size its header gives. So the file passes only when its length is
// exactly what its headers imply and every tensor is there.
//
//     if (auto checked = check_model_file(path); !checked) refuse(checked.error());
[[nodiscard]] std::expected<void, std::string> check_model_file(char const* path);

// Loads a whole model file. A regular file is mapped: its headers are checked first, and
// the tensors are then used where they lie (vectors the engine wants in f32, and f32 data
// the file does not align for floats, are copied out). Any other file is read with the
// headers first and the tensor data after, on several threads at once.
[[nodiscard]] std::expected<Model, std::string> load_model_file(char const* path);

}
