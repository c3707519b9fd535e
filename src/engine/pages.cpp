#include "engine/pages.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tessaryn::engine::pages {

namespace {

    constexpr size_t POPULATE_PART = size_t { 4 } << 20;
    constexpr size_t MAX_POPULATE_THREADS = 4;

    size_t round_up(size_t value, size_t to)
    {
        return (value + to - 1) / to * to;
    }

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
    return reinterpret_cast<void*>(aligned);
}

void unmap(void* p, size_t bytes) noexcept
{
    if (p)
        munmap(p, round_up(bytes ? bytes : 1, SMALL_PAGE));
}

namespace {

    bool populate_range(uintptr_t first, uintptr_t end, Access access) noexcept
    {
#if defined(MADV_POPULATE_WRITE)
        // Older kernels answer EINVAL; the pages then fault in as they are touched.
        int advice = access == Access::read ? MADV_POPULATE_READ : MADV_POPULATE_WRITE;
        return end <= first || madvise(reinterpret_cast<void*>(first), end - first, advice) == 0 || errno == EINVAL;
#else
        (void)first;
        (void)end;
        (void)access;
        return true;
#endif
    }

}

bool populate(void const* p, size_t bytes, Access access) noexcept
{
    if (!bytes)
        return true;
    auto first = reinterpret_cast<uintptr_t>(p) / SMALL_PAGE * SMALL_PAGE;
    auto end = round_up(reinterpret_cast<uintptr_t>(p) + bytes, SMALL_PAGE);
    size_t parts = std::min<size_t>(MAX_POPULATE_THREADS, (end - first) / POPULATE_PART);
    parts = std::min<size_t>(parts, std::max(1u, std::thread::hardware_concurrency()));
    if (parts <= 1)
        return populate_range(first, end, access);
    // Parts meet at huge-page boundaries, so no two threads fault in the same page.
    size_t part = (end - first) / parts;
    auto boundary = [&](size_t i) { return i == parts ? end : std::min(end, round_up(first + i * part, HUGE_PAGE)); };
    std::atomic<bool> ok { true };
    auto populate_part = [&](size_t i) {
        if (!populate_range(boundary(i), boundary(i + 1), access))
            ok = false;
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(parts - 1);
        for (size_t i = 1; i < parts; ++i)
            helpers.emplace_back(populate_part, i);
    } catch (...) {
        // No thread to spare: this thread does the parts not started.
        for (size_t i = helpers.size() + 1; i < parts; ++i)
            populate_part(i);
    }
    populate_part(0);
    for (auto& helper : helpers)
        helper.join();
    return ok;
}

void discard(void* p, size_t bytes) noexcept
{
    if (bytes)
        madvise(p, bytes, MADV_DONTNEED);
}

#else

void* map(size_t bytes)
{
    void* p = std::aligned_alloc(HUGE_PAGE, round_up(bytes ? bytes : 1, HUGE_PAGE));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void unmap(void* p, size_t) noexcept
{
    std::free(p);
}

bool populate(void const*, size_t, Access) noexcept
{
    return true;
}

void discard(void*, size_t) noexcept { }

#endif

}
