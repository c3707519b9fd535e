#pragma once

#include "engine/thread_pool.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace tessaryn::engine {

// Calls body(begin, end) for blocks of at most `block` items that cover [0, n), for loops
// that stream memory (rows of a weight matrix): each thread takes a contiguous share,
// a block at a time from its front, then takes blocks from the back of whichever share
// has the most left. A thread's own rows so come in one run, which its prefetches stay
// ahead of, where run_ranges hands out ranges in turn and each starts cold; and a thread
// that runs slow or late gives its last blocks to the others. A decoder step's row
// products so took 3.31 ms against 3.44 ms with run_ranges.
//
//     run_shares(pool, rows, 128, [&](size_t first, size_t end) { project(first, end); });
template<typename F> void run_shares(ThreadPool& pool, size_t n, size_t block, F&& body);

namespace detail {

    // A share's next and end items, in one word so that its owner, taking from the
    // front, and others, taking from the back, claim with one exchange each.
    struct alignas(64) Share {
        std::atomic<uint64_t> bounds;
    };

    inline uint64_t share_bounds(size_t front, size_t back)
    {
        return static_cast<uint64_t>(back) << 32 | front;
    }

    // Takes up to `block` items from the front (or the back) of a share: false when it
    // is empty.
    inline bool take(Share& share, size_t block, bool from_back, size_t& begin, size_t& end)
    {
        uint64_t bounds = share.bounds.load(std::memory_order_relaxed);
        for (;;) {
            size_t front = bounds & 0xffffffffu;
            size_t back = bounds >> 32;
            if (front >= back)
                return false;
            size_t count = std::min(block, back - front);
            begin = from_back ? back - count : front;
            end = begin + count;
            uint64_t left = from_back ? share_bounds(front, begin) : share_bounds(end, back);
            if (share.bounds.compare_exchange_weak(bounds, left, std::memory_order_relaxed))
                return true;
        }
    }

}

template<typename F> void run_shares(ThreadPool& pool, size_t n, size_t block, F&& body)
{
    constexpr size_t MAX_SHARES = 64;
    assert(n < (uint64_t { 1 } << 32) && block > 0);
    size_t count = std::min({ static_cast<size_t>(pool.size()), MAX_SHARES, n });
    if (count == 0)
        return;
    std::array<detail::Share, MAX_SHARES> shares;
    for (size_t s = 0; s < count; ++s)
        shares[s].bounds.store(detail::share_bounds(n * s / count, n * (s + 1) / count), std::memory_order_relaxed);
    // The pool's start of the loop publishes the shares to the workers; its end
    // publishes every block's results to the caller.
    pool.run(count, [&](size_t own) {
        size_t begin = 0, end = 0;
        while (detail::take(shares[own], block, false, begin, end))
            body(begin, end);
        for (;;) {
            size_t fullest = count;
            size_t most = 0;
            for (size_t s = 0; s < count; ++s) {
                uint64_t bounds = shares[s].bounds.load(std::memory_order_relaxed);
                size_t front = bounds & 0xffffffffu;
                size_t back = bounds >> 32;
                if (back > front && back - front > most) {
                    most = back - front;
                    fullest = s;
                }
            }
            if (fullest == count)
                return;
            if (detail::take(shares[fullest], block, true, begin, end))
                body(begin, end);
        }
    });
}

}
