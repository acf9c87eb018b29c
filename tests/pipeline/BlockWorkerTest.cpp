// The worker that takes a stage of a channel pass off the calling thread
// must hand every block to its consumer unchanged and in order, report the
// consumer's first failure, and never hang when a pass ends early.
#include "support/ErrorCode.h"
#include "tdeval/BlockWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

namespace kel {
namespace {

TEST(BlockWorker, ConsumerSeesEveryBlockInOrderWithItsTag)
{
    // More blocks than slots, of varying length, so slots are reused while
    // the consumer lags behind.
    std::vector<double> seen;
    std::vector<int> tags;
    TBlockWorker worker;
    ASSERT_EQ(worker.Begin(64, [&](int tag, const double* v, int count) {
                  std::this_thread::sleep_for(std::chrono::microseconds(50));
                  seen.insert(seen.end(), v, v + count);
                  tags.push_back(tag);
                  return int(errOk);
              }),
              errOk);
    std::vector<double> all(1000);
    std::iota(all.begin(), all.end(), 0.0);
    std::size_t at = 0;
    for (int block = 0; at < all.size(); ++block) {
        const int count = static_cast<int>(std::min<std::size_t>(1 + block % 64, all.size() - at));
        ASSERT_EQ(worker.Add(block % 3, all.data() + at, count), errOk);
        at += static_cast<std::size_t>(count);
    }
    ASSERT_EQ(worker.Drain(), errOk);
    EXPECT_EQ(seen, all);
    for (std::size_t i = 0; i < tags.size(); ++i)
        ASSERT_EQ(tags[i], int(i % 3)) << "block " << i;
}

TEST(BlockWorker, FirstFailureStopsTheStageAndIsReported)
{
    std::atomic<int> calls{0};
    TBlockWorker worker;
    ASSERT_EQ(worker.Begin(8, [&](int, const double*, int) {
                  return ++calls == 3 ? int(errDiskFull) : (calls > 3 ? int(errFileWrite) : int(errOk));
              }),
              errOk);
    const double block[8] = {};
    int firstFailure = errOk;
    for (int i = 0; i < 50 && firstFailure == errOk; ++i)
        firstFailure = worker.Add(0, block, 8);
    // The failure reaches the producer (at an Add or at the end) as the
    // consumer's first code, and no later block is consumed.
    const int drained = worker.Drain();
    EXPECT_EQ(drained, errDiskFull);
    EXPECT_TRUE(firstFailure == errOk || firstFailure == errDiskFull);
    EXPECT_EQ(calls.load(), 3);
}

TEST(BlockWorker, RefusesWhatItCannotTake)
{
    TBlockWorker idle;
    const double v[4] = {};
    EXPECT_EQ(idle.Add(0, v, 1), errGeneral);   // not begun
    TBlockWorker worker;
    EXPECT_EQ(worker.Begin(0, [](int, const double*, int) { return int(errOk); }), errGeneral);
    ASSERT_EQ(worker.Begin(4, [](int, const double*, int) { return int(errOk); }), errOk);
    EXPECT_EQ(worker.Add(0, v, 5), errGeneral);  // larger than a slot
    EXPECT_EQ(worker.Drain(), errOk);
}

TEST(BlockWorker, AnAbandonedPassEndsWithoutWaitingForItsQueue)
{
    // A cancelled pass destroys the worker with blocks still queued behind
    // a slow consumer: the queue is dropped and the destructor returns.
    std::atomic<int> calls{0};
    {
        TBlockWorker worker;
        ASSERT_EQ(worker.Begin(4, [&](int, const double*, int) {
                      ++calls;
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                      return int(errOk);
                  }),
                  errOk);
        const double v[4] = {};
        for (int i = 0; i < TBlockWorker::Slots; ++i)
            ASSERT_EQ(worker.Add(0, v, 4), errOk);
    }
    EXPECT_LT(calls.load(), TBlockWorker::Slots);
}

} // namespace
} // namespace kel
