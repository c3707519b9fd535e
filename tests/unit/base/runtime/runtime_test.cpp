#include "base/runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

using tessaryn::Runtime;

TEST(Runtime, RunsTasksConcurrentlyAndBlockingWorkReturnsValues)
{
    std::atomic<int> done { 0 };
    {
        Runtime runtime(2);
        // Eight tasks that each wait for all the others: only a pool that grows past its
        // two initial workers lets them all finish.
        std::latch all_started(8);
        for (int i = 0; i < 8; ++i) {
            runtime.spawn([&] {
                all_started.arrive_and_wait();
                ++done;
            });
        }
        auto answer = runtime.spawn_blocking([] { return 42; });
        EXPECT_EQ(answer.get(), 42);
    }
    EXPECT_EQ(done.load(), 8);
}
