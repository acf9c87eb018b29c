#pragma once
// A stage of a channel pass moved onto a worker thread: blocks of doubles
// are copied into a small pool of slots and handed, in the order they were
// given, to one consumer function on the worker. A consumer thus sees exactly
// the sequence of blocks it would see when called directly, so its results
// are bit for bit those of the single-threaded pass.
//
// The calling thread keeps everything else (progress, cancel, the cache
// layer's shared state); the consumer may touch only what the caller leaves
// to it until Drain returns. Memory: Slots * maxBlock doubles.
//
// Result codes: the consumer's first failure is returned by the next Add and
// by Drain, and later blocks are dropped; errGeneral for a block larger than
// maxBlock or an Add before Begin; errNoMemory when the slots or the thread
// cannot be had.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kel {

class TBlockWorker {
public:
    static constexpr int Slots = 2;
    // consume(tag, values, count) on the worker thread; errOk or a code.
    using TConsumer = std::function<int(int tag, const double* values, int count)>;

    TBlockWorker() = default;
    TBlockWorker(const TBlockWorker&) = delete;
    TBlockWorker& operator=(const TBlockWorker&) = delete;
    // Stops and joins a worker that was not drained (a failed or cancelled
    // pass); queued blocks are dropped. Declare the worker after everything
    // its consumer uses, so it is gone first.
    ~TBlockWorker();

    int Begin(int maxBlock, TConsumer consume);
    // Queues count <= maxBlock values under `tag`; waits while every slot is
    // in use.
    int Add(int tag, const double* values, int count);
    // Waits until every queued block is consumed and joins the worker.
    int Drain();

private:
    struct TJob {
        int slot = 0;
        int count = 0;
        int tag = 0;
    };
    void Run();
    void Stop();

    TConsumer consume_;
    std::array<std::vector<double>, Slots> slots_;
    std::vector<int> free_;
    std::deque<TJob> jobs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_;
    bool stop_ = false;
    bool drained_ = false;
    int failure_ = 0;
    int maxBlock_ = 0;
};

} // namespace kel
