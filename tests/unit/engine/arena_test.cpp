#include "engine/arena.hpp"

#include <gtest/gtest.h>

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
    std::vector<size_t> const sizes { 0, 1, 63, 64, 65, 4096, 300'000, CHUNK / 4, CHUNK / 4 + 1, CHUNK - 64, 3 * CHUNK,
        7, 500'000, 1'000'000, 100 };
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

}
}
