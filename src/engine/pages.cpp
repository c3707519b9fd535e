#include "engine/pages.hpp"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#    include <sys/mman.h>
#    include <unistd.h>
#endif

namespace tessaryn::engine::pages {

namespace {

constexpr size_t SMALL_PAGE = 4096;

size_t round_up(size_t value, size_t to) { return (value + to - 1) / to * to; }

}

#if defined(__linux__)

void* map(size_t bytes)
{
    size_t size = round_up(bytes ? bytes : 1, SMALL_PAGE);
    // Over-map by one huge page, then trim both ends to a 2 MiB boundary.
    size_t slack = size >= HUGE_PAGE ? HUGE_PAGE : 0;
    void* raw = mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto start = reinterpret_cast<uintptr_t>(raw);
    auto aligned = round_up(start, slack ? HUGE_PAGE : SMALL_PAGE);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (size_t tail = start + size + slack - (aligned + size))
        munmap(reinterpret_cast<void*>(aligned + size), tail);
#    if defined(MADV_HUGEPAGE)
    // Only the whole huge pages: a partly used one would cost up to 2 MiB of memory.
    if (size_t whole = size / HUGE_PAGE * HUGE_PAGE)
        madvise(reinterpret_cast<void*>(aligned), whole, MADV_HUGEPAGE);
#    endif
    return reinterpret_cast<void*>(aligned);
}

void unmap(void* p, size_t bytes) noexcept
{
    if (p)
        munmap(p, round_up(bytes ? bytes : 1, SMALL_PAGE));
}

void populate(void* p, size_t bytes) noexcept
{
#    if defined(MADV_POPULATE_WRITE)
    if (!bytes)
        return;
    auto first = reinterpret_cast<uintptr_t>(p) / SMALL_PAGE * SMALL_PAGE;
    auto end = round_up(reinterpret_cast<uintptr_t>(p) + bytes, SMALL_PAGE);
    // Older kernels answer EINVAL; the pages then fault in as they are touched.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#    else
    (void)p;
    (void)bytes;
#    endif
}

#else

void* map(size_t bytes)
{
    void* p = std::aligned_alloc(HUGE_PAGE, round_up(bytes ? bytes : 1, HUGE_PAGE));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void unmap(void* p, size_t) noexcept { std::free(p); }

void populate(void*, size_t) noexcept { }

#endif

}
