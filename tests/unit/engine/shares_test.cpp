#include "engine/shares.hpp"
#include "engine/thread_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tessaryn::engine::test {
namespace {

    TEST(Shares, BlocksCoverEveryItemExactlyOnce)
    {
        for (int threads : { 1, 3, 8 }) {
            ThreadPool pool(threads);
            for (size_t n :
                { size_t { 0 }, size_t { 1 }, size_t { 2 }, size_t { 7 }, size_t { 31 }, size_t { 1621 } }) {
                for (size_t block : { size_t { 1 }, size_t { 5 }, size_t { 4096 } }) {
                    std::vector<std::atomic<int>> hits(n);
                    run_shares(pool, n, block, [&](size_t begin, size_t end) {
                        EXPECT_LT(begin, end);
                        EXPECT_LE(end - begin, block);
                        for (size_t i = begin; i < end; ++i)
                            hits[i].fetch_add(1, std::memory_order_relaxed);
                    });
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_EQ(hits[i].load(), 1)
                            << threads << " threads, block " << block << ", item " << i << " of " << n;
                }
            }
        }
    }

    // The thread on the first share stops at its first block until everything else is
    // done: the others must have taken the rest of its share.
    TEST(Shares, OtherThreadsTakeTheRestOfAStalledShare)
    {
        constexpr size_t N = 600;
        constexpr size_t BLOCK = 10;
        ThreadPool pool(3);
        std::vector<std::atomic<int>> hits(N);
        std::atomic<size_t> done { 0 };
        bool others_finished = false;
        run_shares(pool, N, BLOCK, [&](size_t begin, size_t end) {
            if (begin == 0) {
                auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (done.load() < N - BLOCK && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                others_finished = done.load() == N - BLOCK;
            }
            for (size_t i = begin; i < end; ++i)
                hits[i].fetch_add(1, std::memory_order_relaxed);
            done.fetch_add(end - begin);
        });
        EXPECT_TRUE(others_finished);
        for (size_t i = 0; i < N; ++i)
            ASSERT_EQ(hits[i].load(), 1) << "item " << i;
    }

}
}
