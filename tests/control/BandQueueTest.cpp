// The queue of bands between the pipeline's two threads: bands arrive in the
// order they were filled, the producer never runs more than the blocks
// ahead, and either side giving up ends the other's wait.
#include "control/BandQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace pictora;

TEST(BandQueue, PassesBandsInOrderWithinItsBlocks)
{
    TBandQueue Queue(3, 16);
    std::thread Producer([&] {
        for (int I = 0; I < 100; ++I) {
            TBand* Band = Queue.TakeEmpty();
            ASSERT_NE(Band, nullptr);
            Band->Rows = I;
            Band->Bits[0] = uint8_t(I);
            Queue.PutFilled(Band);
        }
        Queue.Close();
    });
    std::vector<TBand*> Seen;
    int Expected = 0;
    while (TBand* Band = Queue.TakeFilled()) {
        EXPECT_EQ(Band->Rows, Expected);
        EXPECT_EQ(Band->Bits[0], uint8_t(Expected));
        ++Expected;
        if (std::find(Seen.begin(), Seen.end(), Band) == Seen.end())
            Seen.push_back(Band);
        Queue.PutEmpty(Band);
    }
    Producer.join();
    EXPECT_EQ(Expected, 100);
    EXPECT_EQ(Seen.size(), 3u);  // the same three blocks went round
}

TEST(BandQueue, EitherSideStoppingEndsTheOthersWait)
{
    {
        // The consumer gives up while the producer waits for an empty band.
        TBandQueue Queue(2, 8);
        TBand* Last = nullptr;
        std::thread Producer([&] {
            while (TBand* Band = Queue.TakeEmpty())
                Queue.PutFilled(Last = Band);
        });
        ASSERT_NE(Queue.TakeFilled(), nullptr);
        Queue.Stop();
        Producer.join();
        EXPECT_NE(Last, nullptr);
    }
    {
        // The producer fails before it fills anything.
        TBandQueue Queue(2, 8);
        std::thread Producer([&] { Queue.Stop(); });
        EXPECT_EQ(Queue.TakeFilled(), nullptr);
        Producer.join();
    }
}
