#include "engine/arena.hpp"

#include "engine/pages.hpp"

#include <cstdlib>
#include <new>
#include <utility>

namespace tessaryn::engine {

namespace {

size_t round_up(size_t value, size_t to) { return (value + to - 1) / to * to; }

// Under AddressSanitizer every block comes from the heap, so an overrun of one
// tensor into the next is still reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool HEAP_BLOCKS = true;
#else
constexpr bool HEAP_BLOCKS = false;
#endif

}

Arena::Arena(size_t chunk_size)
    : m_chunk_size(round_up(chunk_size, pages::HUGE_PAGE))
{
}

Arena::~Arena() { release(); }

Arena::Arena(Arena&& other) noexcept
    : m_chunk_size(other.m_chunk_size)
    , m_chunks(std::exchange(other.m_chunks, {}))
    , m_next(std::exchange(other.m_next, nullptr))
    , m_end(std::exchange(other.m_end, nullptr))
    , m_used(std::exchange(other.m_used, 0))
{
}

Arena& Arena::operator=(Arena&& other) noexcept
{
    if (this != &other) {
        release();
        m_chunk_size = other.m_chunk_size;
        m_chunks = std::exchange(other.m_chunks, {});
        m_next = std::exchange(other.m_next, nullptr);
        m_end = std::exchange(other.m_end, nullptr);
        m_used = std::exchange(other.m_used, 0);
    }
    return *this;
}

void Arena::release() noexcept
{
    for (auto const& chunk : m_chunks) {
        if (HEAP_BLOCKS)
            std::free(chunk.base);
        else
            pages::unmap(chunk.base, chunk.size);
    }
    m_chunks.clear();
    m_next = m_end = nullptr;
}

uint8_t* Arena::map_chunk(size_t size)
{
    m_chunks.reserve(m_chunks.size() + 1); // so that push_back cannot throw and leak
    void* p = HEAP_BLOCKS ? std::aligned_alloc(ALIGNMENT, size) : pages::map(size);
    if (!p)
        throw std::bad_alloc();
    m_chunks.push_back({ static_cast<uint8_t*>(p), size });
    return static_cast<uint8_t*>(p);
}

std::span<uint8_t> Arena::allocate(size_t bytes)
{
    size_t size = round_up(bytes ? bytes : 1, ALIGNMENT);
    uint8_t* block = nullptr;
    if (HEAP_BLOCKS || size > m_chunk_size / 4) {
        // Large tensors get a chunk of their own; the shared chunk keeps its free space.
        block = map_chunk(HEAP_BLOCKS ? size : round_up(size, pages::HUGE_PAGE));
    } else {
        if (static_cast<size_t>(m_end - m_next) < size) {
            m_next = map_chunk(m_chunk_size);
            m_end = m_next + m_chunk_size;
        }
        block = m_next;
        m_next += size;
    }
    if (!HEAP_BLOCKS)
        pages::populate(block, bytes);
    m_used += size;
    return { block, bytes };
}

}
