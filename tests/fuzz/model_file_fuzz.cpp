// Any bytes as a speech model file: the loader never crashes and allocates nothing the
// bytes do not back. It gives the same answer whether it is told the size and reads
// from memory, or reads a stream of unknown size in small pieces; the check of a model
// file and the load of a mapped file agree with it. A model it accepts holds its
// vectors, biases and positional embeddings in f32 (f32 data aligned for floats), every
// tensor exactly its element count of data, the same hyper-parameters, mel filters,
// vocabulary and tensor bytes in all three loads; the check refuses it with one byte
// more.
//
// The smallest model the loader takes is 110 KB, nearly all of it tensor data, so an
// input holds the file with its runs packed (see unpack): mutations then fall on the
// headers, and the corpus stays small.

#include "engine/model_loader.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace tessaryn::engine;
using Bytes = std::span<uint8_t const>;

// The byte 0xA5 followed by k (1 to 4), a 24-bit little-endian count n and k bytes
// stands for those k bytes n times; 0xA5 followed by 0 for the byte 0xA5 itself; any
// other byte for itself. Nothing when the input is cut short or unpacks to over 1 MiB.
std::optional<std::vector<uint8_t>> unpack(Bytes input)
{
    constexpr uint8_t MARK = 0xa5;
    constexpr size_t LIMIT = size_t { 1 } << 20;
    std::vector<uint8_t> out;
    for (size_t at = 0; at < input.size();) {
        uint8_t byte = input[at++];
        if (byte != MARK) {
            out.push_back(byte);
        } else if (at < input.size() && input[at] == 0) {
            out.push_back(MARK);
            ++at;
        } else {
            if (at + 4 > input.size() || input[at] > 4 || at + 4 + input[at] > input.size())
                return std::nullopt;
            size_t width = input[at];
            size_t count = input[at + 1] | input[at + 2] << 8 | input[at + 3] << 16;
            if (width * count > LIMIT - out.size())
                return std::nullopt;
            for (size_t i = 0; i < count; ++i)
                out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(at + 4),
                    input.begin() + static_cast<std::ptrdiff_t>(at + 4 + width));
            at += 4 + width;
        }
        if (out.size() > LIMIT)
            return std::nullopt;
    }
    return out;
}

std::expected<Model, std::string> load_from_memory(Bytes bytes, bool tell_size)
{
    size_t at = 0;
    size_t calls = 0;
    ModelReader reader = [&](void* dst, size_t size) {
        // A stream hands out what it has: here 1, 1001, 2001, ... bytes by turns.
        size_t piece = tell_size ? size : 1 + (calls++ % 5) * 1000;
        size_t n = std::min({ size, piece, bytes.size() - at });
        if (n > 0)
            std::memcpy(dst, bytes.data() + at, n);
        at += n;
        return n;
    };
    return load_model(reader, tell_size ? std::optional<uint64_t>(bytes.size()) : std::nullopt);
}

// One file in memory for the loads by path, rewritten for every input.
class MemoryFile {
public:
    MemoryFile()
        : m_fd(memfd_create("model", 0))
        , m_path("/proc/self/fd/" + std::to_string(m_fd))
    {
        if (m_fd < 0)
            __builtin_trap();
    }

    char const* hold(Bytes bytes)
    {
        if (ftruncate(m_fd, 0) != 0
            || pwrite(m_fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            __builtin_trap();
        return m_path.c_str();
    }

private:
    int m_fd;
    std::string m_path;
};

bool kept_as_f32(std::string const& name, Tensor const& tensor)
{
    return tensor.ne[1] == 1 || name.ends_with(".bias") || name.ends_with("positional_embedding");
}

void check_tensors(Model const& model)
{
    for (auto const& [name, tensor] : model.tensors) {
        if (tensor.data.size() != static_cast<size_t>(tensor.count()) * element_size(tensor.type))
            __builtin_trap();
        if (kept_as_f32(name, tensor) && tensor.type != TensorType::F32)
            __builtin_trap();
        if (tensor.type == TensorType::F32 && reinterpret_cast<uintptr_t>(tensor.data.data()) % alignof(float) != 0)
            __builtin_trap();
    }
}

bool same_model(Model const& a, Model const& b)
{
    if (std::memcmp(&a.hparams, &b.hparams, sizeof a.hparams) != 0 || a.n_fft != b.n_fft
        || a.mel_filters.size() != b.mel_filters.size()
        || std::memcmp(a.mel_filters.data(), b.mel_filters.data(), a.mel_filters.size() * sizeof(float)) != 0)
        return false;
    if (a.vocab.size() != b.vocab.size() || a.tensors.size() != b.tensors.size())
        return false;
    for (int32_t id = 0; id < a.vocab.size(); ++id)
        if (a.vocab.text(id) != b.vocab.text(id))
            return false;
    for (auto const& [name, tensor] : a.tensors) {
        auto other = b.tensors.find(name);
        if (other == b.tensors.end() || other->second.type != tensor.type || other->second.ne != tensor.ne
            || !std::ranges::equal(other->second.data, tensor.data))
            return false;
    }
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static MemoryFile file;
    auto unpacked = unpack({ data, size });
    if (!unpacked)
        return 0;
    Bytes bytes(*unpacked);
    auto told = load_from_memory(bytes, true);
    auto streamed = load_from_memory(bytes, false);
    char const* path = file.hold(bytes);
    bool checked = check_model_file(path).has_value();
    auto mapped = load_model_file(path);
    if (streamed.has_value() != told.has_value() || checked != told.has_value()
        || mapped.has_value() != told.has_value())
        __builtin_trap();
    if (!told)
        return 0;
    check_tensors(*told);
    check_tensors(*streamed);
    check_tensors(*mapped);
    if (!same_model(*told, *streamed) || !same_model(*told, *mapped))
        __builtin_trap();

    std::vector<uint8_t> longer(bytes.begin(), bytes.end());
    longer.push_back(0);
    if (check_model_file(file.hold(longer)))
        __builtin_trap();
    return 0;
}
