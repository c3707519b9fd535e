#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaryn::engine {

// Memory for a model's weights and a run's fixed buffers: a few large chunks, handed
// out 64-byte aligned by bumping a pointer, and freed all together. Blocks come faulted in (see pages.hpp), a window
// ahead at a time, so callers allocate only what they are about to fill and call trim() when done. Blocks keep their
// address for the arena's lifetime, moves included.
//
//     std::span<uint8_t> data = arena.allocate(bytes);
class Arena {
public:
    static constexpr size_t ALIGNMENT = 64;
    static constexpr size_t DEFAULT_CHUNK = size_t { 32 } << 20;
    static constexpr size_t POPULATE_AHEAD = size_t { 16 } << 20;

    explicit Arena(size_t chunk_size = DEFAULT_CHUNK);
    ~Arena();
    Arena(Arena&& other) noexcept;
    Arena& operator=(Arena&& other) noexcept;
    Arena(Arena const&) = delete;
    Arena& operator=(Arena const&) = delete;

    enum class Fault {
        Now,
        ByCaller, // the caller faults the block in itself (pages::populate), in parallel say
    };

    // Throws std::bad_alloc.
    [[nodiscard]] std::span<uint8_t> allocate(size_t bytes, Fault fault = Fault::Now);

    // Gives back the memory faulted in ahead that no block uses yet.
    void trim() noexcept;

    // For a set of buffers all sized up front: blocks handed out from now on are not
    // faulted in until fault_in(), which faults in every block handed out so far in one
    // go, and nothing ahead, so the memory resident never exceeds what the blocks use.
    void defer_faults() noexcept { m_defer = true; }
    void fault_in() noexcept;

    // Bytes handed out, alignment included.
    [[nodiscard]] size_t used() const { return m_used; }

private:
    struct Chunk {
        uint8_t* base = nullptr;
        size_t size = 0;
        size_t used = 0; // blocks end here
        size_t faulted = 0; // faulted in up to here, when faults are deferred
    };

    uint8_t* map_chunk(size_t size);
    void release() noexcept;

    size_t m_chunk_size;
    std::vector<Chunk> m_chunks;
    uint8_t* m_base = nullptr; // the current shared chunk; its free space starts at m_next
    uint8_t* m_next = nullptr;
    uint8_t* m_end = nullptr;
    uint8_t* m_populated = nullptr; // faulted in up to here
    size_t m_used = 0;
    size_t m_shared = 0; // index of the current shared chunk in m_chunks
    bool m_defer = false;
};

}
