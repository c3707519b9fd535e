#include "engine/arena.hpp"

#include "engine/pages.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace tessaryn::engine {

namespace {

    size_t round_up(size_t value, size_t to)
    {
        return (value + to - 1) / to * to;
    }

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

Arena::~Arena()
{
    release();
}

Arena::Arena(Arena&& other) noexcept
    : m_chunk_size(other.m_chunk_size)
    , m_chunks(std::exchange(other.m_chunks, {}))
    , m_base(std::exchange(other.m_base, nullptr))
    , m_next(std::exchange(other.m_next, nullptr))
    , m_end(std::exchange(other.m_end, nullptr))
    , m_populated(std::exchange(other.m_populated, nullptr))
    , m_used(std::exchange(other.m_used, 0))
    , m_shared(std::exchange(other.m_shared, 0))
    , m_defer(std::exchange(other.m_defer, false))
{
}

Arena& Arena::operator=(Arena&& other) noexcept
{
    if (this != &other) {
        release();
        m_chunk_size = other.m_chunk_size;
        m_chunks = std::exchange(other.m_chunks, {});
        m_base = std::exchange(other.m_base, nullptr);
        m_next = std::exchange(other.m_next, nullptr);
        m_end = std::exchange(other.m_end, nullptr);
        m_populated = std::exchange(other.m_populated, nullptr);
        m_used = std::exchange(other.m_used, 0);
        m_shared = std::exchange(other.m_shared, 0);
        m_defer = std::exchange(other.m_defer, false);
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
    m_base = m_next = m_end = m_populated = nullptr;
}

uint8_t* Arena::map_chunk(size_t size)
{
    m_chunks.reserve(m_chunks.size() + 1); // so that push_back cannot throw and leak
    void* p = HEAP_BLOCKS ? std::aligned_alloc(ALIGNMENT, size) : pages::map(size);
    if (!p)
        throw std::bad_alloc();
    m_chunks.push_back({ static_cast<uint8_t*>(p), size, 0, 0 });
    return static_cast<uint8_t*>(p);
}

std::span<uint8_t> Arena::allocate(size_t bytes, Fault fault)
{
    size_t size = round_up(bytes ? bytes : 1, ALIGNMENT);
    m_used += size;
    if (HEAP_BLOCKS)
        return { map_chunk(size), bytes };
    if (m_defer)
        fault = Fault::ByCaller;
    if (size > m_chunk_size / 4) {
        // Large blocks get a chunk of their own; the shared chunk keeps its free space.
        uint8_t* block = map_chunk(round_up(size, pages::HUGE_PAGE));
        m_chunks.back().used = bytes;
        if (fault == Fault::Now)
            pages::populate(block, bytes);
        return { block, bytes };
    }
    if (static_cast<size_t>(m_end - m_next) < size) {
        trim();
        m_base = m_next = m_populated = map_chunk(m_chunk_size);
        m_end = m_next + m_chunk_size;
        m_shared = m_chunks.size() - 1;
    }
    uint8_t* block = m_next;
    m_next += size;
    m_chunks[m_shared].used = static_cast<size_t>(m_next - m_base);
    if (fault == Fault::Now && m_next > m_populated) {
        // Faulting in a window at a time keeps the populate calls few and large.
        size_t ahead = std::max(static_cast<size_t>(m_next - m_populated), POPULATE_AHEAD);
        size_t span = std::min(round_up(ahead, pages::HUGE_PAGE), static_cast<size_t>(m_end - m_populated));
        pages::populate(m_populated, span);
        m_populated += span;
    }
    return { block, bytes };
}

void Arena::fault_in() noexcept
{
    if (HEAP_BLOCKS)
        return;
    for (auto& chunk : m_chunks) {
        if (chunk.used > chunk.faulted)
            pages::populate(chunk.base + chunk.faulted, chunk.used - chunk.faulted);
        chunk.faulted = chunk.used;
    }
    m_populated = std::max(m_populated, m_next);
    m_defer = false;
}

void Arena::trim() noexcept
{
    if (HEAP_BLOCKS || !m_next)
        return;
    uint8_t* keep = m_base + round_up(static_cast<size_t>(m_next - m_base), pages::HUGE_PAGE);
    if (m_populated > keep) {
        pages::discard(keep, static_cast<size_t>(m_populated - keep));
        m_populated = keep;
    }
}

}
