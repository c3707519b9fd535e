#pragma once

#include "engine/arena.hpp"
#include "engine/pages.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <vector>

namespace tessaryn::engine {

// Allocator for scratch buffers: elements are left uninitialised (every user writes
// before it reads). Given an arena, blocks come from it and are freed with it: that is
// for buffers sized once, up front. Otherwise blocks of 64 KiB and more are mapped on
// their own and faulted in at once (see pages.hpp). Under
// AddressSanitizer those come from the heap, so overruns are still caught.
//
//     LargeVector<float> keys(n, LargeAllocator<float>(&arena));
template<typename T> struct LargeAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    LargeAllocator() = default;
    explicit LargeAllocator(Arena* arena) noexcept
        : m_arena(arena)
    {
    }
    template<typename U>
    LargeAllocator(LargeAllocator<U> const& other) noexcept
        : m_arena(other.m_arena)
    {
    }

    static constexpr size_t MAPPED_THRESHOLD = size_t { 64 } << 10;

    static bool mapped(size_t bytes)
    {
#if defined(__SANITIZE_ADDRESS__)
        (void)bytes;
        return false;
#else
        return bytes >= MAPPED_THRESHOLD;
#endif
    }

    T* allocate(size_t n)
    {
        size_t bytes = n * sizeof(T);
        if (m_arena)
            return reinterpret_cast<T*>(m_arena->allocate(bytes).data());
        if (!mapped(bytes)) {
            if (void* p = std::malloc(bytes ? bytes : 1))
                return static_cast<T*>(p);
            throw std::bad_alloc();
        }
        void* p = pages::map(bytes);
        pages::populate(p, bytes);
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t n) noexcept
    {
        if (m_arena)
            return;
        if (mapped(n * sizeof(T)))
            pages::unmap(p, n * sizeof(T));
        else
            std::free(p);
    }

    template<typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template<typename U> bool operator==(LargeAllocator<U> const& other) const noexcept
    {
        return m_arena == other.m_arena;
    }

private:
    template<typename U> friend struct LargeAllocator;

    Arena* m_arena = nullptr;
};

template<typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;

}
