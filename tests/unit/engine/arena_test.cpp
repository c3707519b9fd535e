#include "engine/arena.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

namespace tessaryn::engine::test {
namespace {

    // Blocks of every size class (empty, odd, filling a chunk's tail, larger than a
    // chunk) are aligned, never overlap, and keep their contents and addresses when the
    // arena moves.
    TEST(Arena, HandsOutAlignedDisjointBlocksThatSurviveAMove)
    {
        constexpr size_t CHUNK = size_t { 2 } << 20;
        std::vector<size_t> const sizes { 0, 1, 63, 64, 65, 4096, 300'000, CHUNK / 4, CHUNK / 4 + 1, CHUNK - 64,
            3 * CHUNK, 7, 500'000, 1'000'000, 100 };
        Arena arena(CHUNK);
        std::vector<std::span<uint8_t>> blocks;
        for (size_t i = 0; i < sizes.size(); ++i) {
            auto block = arena.allocate(sizes[i]);
            ASSERT_EQ(block.size(), sizes[i]);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data()) % Arena::ALIGNMENT, 0u) << sizes[i];
            std::memset(block.data(), static_cast<int>(i + 1), block.size());
            blocks.push_back(block);
        }
        EXPECT_GE(arena.used(), 4 * CHUNK);
        Arena moved = std::move(arena);
        Arena target;
        target = std::move(moved);
        for (size_t i = 0; i < blocks.size(); ++i)
            for (uint8_t byte : blocks[i])
                ASSERT_EQ(byte, static_cast<uint8_t>(i + 1)) << "block " << i << " of " << sizes[i] << " bytes";
    }

    size_t const PAGE = static_cast<size_t>(sysconf(_SC_PAGESIZE));

    // The pages that [p, p + bytes) touches.
    size_t touched_pages(void const* p, size_t bytes)
    {
        auto first = reinterpret_cast<uintptr_t>(p) / PAGE;
        auto end = (reinterpret_cast<uintptr_t>(p) + bytes + PAGE - 1) / PAGE;
        return end - first;
    }

    // How many of them are resident.
    size_t resident_pages(void const* p, size_t bytes)
    {
        auto first = reinterpret_cast<uintptr_t>(p) / PAGE * PAGE;
        std::vector<unsigned char> pages(touched_pages(p, bytes));
        if (mincore(reinterpret_cast<void*>(first), pages.size() * PAGE, pages.data()) != 0)
            return SIZE_MAX;
        size_t n = 0;
        for (unsigned char flags : pages)
            n += flags & 1;
        return n;
    }

    // With faults deferred, nothing is resident until fault_in(), which brings in exactly
    // the blocks (to the huge page that holds their end) and nothing ahead of them.
    TEST(Arena, DeferredFaultsBringInTheBlocksAndNothingAhead)
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "blocks come from the heap under AddressSanitizer";
#endif
        constexpr size_t CHUNK = size_t { 32 } << 20;
        constexpr size_t MIB = size_t { 1 } << 20;
        Arena arena(CHUNK);
        arena.defer_faults();
        auto first = arena.allocate(3 * MIB);
        auto second = arena.allocate(MIB + 1);
        auto own = arena.allocate(CHUNK / 2); // a chunk of its own
        uint8_t* base = first.data();
        EXPECT_EQ(resident_pages(base, 5 * MIB), 0u);
        EXPECT_EQ(resident_pages(own.data(), own.size()), 0u);

        arena.fault_in();
#if !defined(MADV_POPULATE_WRITE)
        GTEST_SKIP() << "this kernel's headers cannot fault memory in ahead of use";
#endif
        if (resident_pages(base, PAGE) == 0)
            GTEST_SKIP() << "this kernel cannot fault memory in ahead of use";
        size_t blocks = static_cast<size_t>(second.data() + second.size() - base);
        EXPECT_EQ(resident_pages(base, blocks), touched_pages(base, blocks));
        EXPECT_EQ(resident_pages(own.data(), own.size()), touched_pages(own.data(), own.size()));
        size_t ahead = 6 * MIB; // past the huge page that holds the second block's end
        EXPECT_EQ(resident_pages(base + ahead, CHUNK - ahead), 0u);

        // Blocks handed out afterwards are faulted in as usual, and the old ones are intact.
        std::memset(first.data(), 7, first.size());
        auto later = arena.allocate(MIB);
        EXPECT_EQ(resident_pages(later.data(), later.size()), touched_pages(later.data(), later.size()));
        EXPECT_EQ(first[first.size() - 1], 7);
    }
}
}
