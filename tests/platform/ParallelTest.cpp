/*
 * Checks ParallelFor, which calls a body with half-open ranges [B, E) that together cover 0 to
 * Count. Every index must be visited exactly once; every range but the one ending at Count has at
 * least the asked minimum; and a count under twice the minimum gives a single call. A throwing
 * body is rethrown only after all ranges ran, nested calls run inline on the calling thread, two
 * callers at once both finish, and a thread count of 1 gives one call.
 */
#include "platform/Parallel.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace pictora;

using pictora::ParallelFor;

// Every index is visited exactly once, in ranges of the asked minimum size.
TEST(Parallel, CoversTheRangeExactlyOnce)
{
    for (int64_t Count : {0, 1, 7, 100, 1000, 100003}) {
        for (int64_t MinChunk : {1, 3, 64, 200000}) {
            // Atomic counters, since ranges run on several threads at once.
            std::vector<std::atomic<int>> Seen(static_cast<size_t>(Count));
            std::atomic<int> Calls{0};
            ParallelFor(Count, MinChunk, [&](int64_t B, int64_t E) {
                ++Calls;
                EXPECT_LE(B, E);
                if (E < Count)
                    EXPECT_GE(E - B, std::min(MinChunk, Count));
                for (int64_t i = B; i < E; ++i)
                    ++Seen[size_t(i)];
            });
            for (int64_t i = 0; i < Count; ++i)
                ASSERT_EQ(Seen[size_t(i)], 1) << Count << " " << MinChunk << " " << i;
            // For Count 100 and MinChunk 64, two ranges of 64 do not fit, so there is one call.
            if (Count > 0 && Count < 2 * MinChunk)
                EXPECT_EQ(Calls, 1);
        }
    }
}

TEST(Parallel, RethrowsTheFirstErrorAfterAllRangesRan)
{
    std::atomic<int64_t> Done{0};
    EXPECT_THROW(ParallelFor(1 << 20, 1024,
                             [&](int64_t B, int64_t E) {
                                 // Done adds up every range, including those after the throw;
                                 // reaching 1 << 20 shows all of them ran.
                                 Done += E - B;
                                 if (B == 0)
                                     throw std::runtime_error("first range");
                             }),
                 std::runtime_error);
    EXPECT_EQ(Done, 1 << 20);
    // The pool still works afterwards.
    std::atomic<int64_t> Sum{0};
    ParallelFor(1000, 1, [&](int64_t B, int64_t E) { Sum += E - B; });
    EXPECT_EQ(Sum, 1000);
}

TEST(Parallel, NestedCallsRunInline)
{
    std::atomic<int64_t> Inner{0};
    ParallelFor(4, 1, [&](int64_t B, int64_t E) {
        EXPECT_TRUE(pictora::InParallelBody());
        for (int64_t i = B; i < E; ++i) {
            const std::thread::id Outer = std::this_thread::get_id();
            int Calls = 0;
            // Called from inside a body, the inner loop runs on the same thread as a single call
            // over all 1000 indices.
            ParallelFor(1000, 1, [&](int64_t b, int64_t e) {
                ++Calls;
                EXPECT_EQ(std::this_thread::get_id(), Outer);
                Inner += e - b;
            });
            EXPECT_EQ(Calls, 1);
        }
    });
    EXPECT_FALSE(pictora::InParallelBody());
    EXPECT_EQ(Inner, 4000);
}

// Two threads calling at once: one of them may run inline, both complete.
TEST(Parallel, ConcurrentCallersBothComplete)
{
    std::atomic<int64_t> Total{0};
    auto Work = [&] {
        for (int k = 0; k < 200; ++k)
            ParallelFor(10000, 100, [&](int64_t B, int64_t E) { Total += E - B; });
    };
    std::thread A(Work), B(Work);
    A.join();
    B.join();
    EXPECT_EQ(Total, 2 * 200 * 10000);
}

TEST(Parallel, ThreadCountLimit)
{
    const int Saved = pictora::ParallelThreadCount();
    EXPECT_GE(Saved, 1);
    pictora::SetParallelThreadCount(1);
    int Calls = 0;
    // With one thread, even 1 << 20 indices with a minimum of 1 come as one call.
    ParallelFor(1 << 20, 1, [&](int64_t, int64_t) { ++Calls; });
    EXPECT_EQ(Calls, 1);
    // The saved count is restored so later tests run with the usual number of threads.
    pictora::SetParallelThreadCount(Saved);
}
