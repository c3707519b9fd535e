#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tessaryn::engine {

// A tensor's data left in the file while the headers are checked, for read_pending.
struct PendingRead {
    std::span<uint8_t> block; // in the model's arena, not yet faulted in
    uint64_t offset = 0; // in the file
    std::string name;
};

// Fills every block from the file `fd` with positional reads, on up to four threads,
// each faulting its part of the blocks in just before it reads into it: the copy from
// the page cache and the faults then overlap instead of taking turns.
// Returns what went wrong (the file shrank, a read failed), or nothing.
[[nodiscard]] std::optional<std::string> read_pending(int fd, std::span<PendingRead const> reads);

}
