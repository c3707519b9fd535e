#pragma once

#include <cstddef>

// Anonymous memory faulted in before use. A page fault is expensive on the virtual
// machines we run on (tens of microseconds): one populate call maps a whole range without
// a fault per page. Huge pages are left to the system's default: where the host takes
// back the memory a guest frees, a dictation after a pause got its huge pages from the
// blocks the host had reclaimed, and faulting in 64 MB took 50 ms on four threads against
// 11 ms in small pages, with runs no faster for them.
namespace tessaryn::engine::pages {

inline constexpr size_t SMALL_PAGE = 4096;
inline constexpr size_t HUGE_PAGE = size_t { 2 } << 20;

// Maps `bytes` of memory, 2 MiB aligned when at least that large. Nothing is faulted
// in yet.
// Throws std::bad_alloc.
[[nodiscard]] void* map(size_t bytes);
void unmap(void* p, size_t bytes) noexcept;

enum class Access { read, write };

// Faults [p, p + bytes) in without a fault per page: for writing (fresh memory), or for
// reading (a mapped file, read from the disk where the page cache lacks it). Large ranges
// are split over a few threads: zeroing fresh memory is slow on a virtual machine whose
// host has not backed it yet, and it scales with cores. False when the kernel refused a
// page (for reading: one past the end of a file that shrank, or one that cannot be read);
// true, and a no-op, where the kernel cannot populate at all.
bool populate(void const* p, size_t bytes, Access access = Access::write) noexcept;

// Gives the memory of [p, p + bytes) back; the range stays mapped and reads as zeros.
void discard(void* p, size_t bytes) noexcept;

}
