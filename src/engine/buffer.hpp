#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
#    include <sys/mman.h>
#endif

namespace tessaryn::engine {

// Allocator for weights and scratch buffers: elements are left uninitialised (every
// user writes before it reads), and large blocks are aligned and offered to the kernel
// for huge pages. Touching 150 MB in 4 KiB pages costs more than reading it.
template<typename T>
struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template<typename U>
    LargeAllocator(LargeAllocator<U> const&) noexcept
    {
    }

    static constexpr size_t HUGE_PAGE = size_t { 2 } << 20;
    // Below this the rounding to whole huge pages would waste too much memory.
    static constexpr size_t HUGE_PAGE_THRESHOLD = size_t { 8 } << 20;

    T* allocate(size_t n)
    {
        size_t bytes = n * sizeof(T);
        if (bytes < HUGE_PAGE_THRESHOLD) {
            if (void* p = std::malloc(bytes ? bytes : 1))
                return static_cast<T*>(p);
            throw std::bad_alloc();
        }
        size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        void* p = std::aligned_alloc(HUGE_PAGE, rounded);
        if (!p)
            throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t) noexcept { std::free(p); }

    template<typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template<typename U>
    bool operator==(LargeAllocator<U> const&) const noexcept
    {
        return true;
    }
};

template<typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}
