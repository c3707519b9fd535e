#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaryn::engine {

// A whole regular file mapped read-only. Weights used as the file stores them are read
// where they lie in the page cache: a load then neither copies them nor touches fresh
// memory, which on a virtual machine whose host took back the memory freed by the last
// run costs more than the copy itself.
//
//     MappedFile file(fd);
//     if (!file.bytes().empty()) parse(file.bytes());
class MappedFile {
public:
    MappedFile() = default;
    // Empty when `fd` is not a regular file of at least one byte, or cannot be mapped;
    // the caller then reads it as a stream.
    explicit MappedFile(int fd);
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(MappedFile const&) = delete;
    MappedFile& operator=(MappedFile const&) = delete;

    [[nodiscard]] std::span<uint8_t const> bytes() const { return { m_data, m_size }; }

    // Maps every page of the file into the process, reading from the disk what the page
    // cache lacks, on a few threads. False when a page is past the end (the file shrank
    // after it was mapped) or cannot be read.
    [[nodiscard]] bool populate() const noexcept;

private:
    void release() noexcept;

    uint8_t const* m_data = nullptr;
    size_t m_size = 0;
};

}
