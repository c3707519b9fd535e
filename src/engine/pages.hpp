#pragma once

#include <cstddef>

// Anonymous memory faulted in before use. A page fault is expensive on the virtual
// machines we run on (tens of microseconds), so touching 150 MB of weights in 4 KiB
// pages costs more than reading them: one populate call maps a whole range without a
// fault per page, and huge pages cut the page-table work 512-fold.
namespace tessaryn::engine::pages {

inline constexpr size_t HUGE_PAGE = size_t { 2 } << 20;

// Maps `bytes` of memory, 2 MiB aligned when at least that large, with every
// whole huge page inside it advised for huge pages. Nothing is faulted in yet.
// Throws std::bad_alloc.
[[nodiscard]] void* map(size_t bytes);
void unmap(void* p, size_t bytes) noexcept;

// Faults [p, p + bytes) in for writing without a fault per page; a no-op where the
// kernel cannot. Large ranges are split over a few threads: zeroing fresh memory is
// slow on a virtual machine whose host has not backed it yet, and it scales with cores.
void populate(void* p, size_t bytes) noexcept;

// Gives the memory of [p, p + bytes) back; the range stays mapped and reads as zeros.
void discard(void* p, size_t bytes) noexcept;

}
