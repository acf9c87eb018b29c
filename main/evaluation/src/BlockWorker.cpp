/*
 * Runs a consumer on one worker thread over blocks handed in by a producer, in the order they were
 * added. The blocks are copied into a fixed pool of Slots buffers of maxBlock values each. Add
 * waits while every slot is in use, so the producer runs at most Slots blocks ahead. Call Begin
 * first, then Add any number of times, then Drain, which waits until the queue is empty and
 * returns the first failure; Stop discards queued jobs instead. After a consumer fails, later jobs
 * are dropped unrun and Add returns that failure.
 */
#include "tdeval/BlockWorker.h"

#include "support/ErrorCode.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace kel {

TBlockWorker::~TBlockWorker() { Stop(); }

// Discards queued blocks rather than consuming them, then waits for the thread.
void TBlockWorker::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

int TBlockWorker::Begin(int maxBlock, TConsumer consume)
{
    // Ends any earlier run first, so no thread still reads the slots that are resized below.
    Stop();
    if (maxBlock < 1 || !consume)
        return errGeneral;
    try {
        for (auto& s : slots_)
            s.assign(static_cast<std::size_t>(maxBlock), 0.0);
        free_.clear();
        for (int i = 0; i < Slots; ++i)
            free_.push_back(i);
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    }
    consume_ = std::move(consume);
    maxBlock_ = maxBlock;
    stop_ = false;
    drained_ = false;
    failure_ = errOk;
    jobs_.clear();
    try {
        worker_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return errNoMemory;
    }
    return errOk;
}

void TBlockWorker::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || drained_ || !jobs_.empty(); });
        // A stop ends the thread at once; a drain only ends it once the queue is empty.
        if (stop_ || (jobs_.empty() && drained_))
            return;
        const TJob job = jobs_.front();
        jobs_.pop_front();
        // After the first failure, jobs are still taken from the queue and their slots freed, but
        // the consumer is not called.
        const bool skip = failure_ != errOk;
        // The consumer runs unlocked, so Add can fill other slots meanwhile.
        lock.unlock();
        const int r = skip ? errOk : consume_(job.tag, slots_[static_cast<std::size_t>(job.slot)].data(), job.count);
        lock.lock();
        if (r != errOk && failure_ == errOk)
            failure_ = r;
        free_.push_back(job.slot);
        changed_.notify_all();
    }
}

int TBlockWorker::Add(int tag, const double* values, int count)
{
    // Blocks of 0 to maxBlock values are accepted, and only while the thread runs.
    if (count < 0 || count > maxBlock_ || !worker_.joinable())
        return errGeneral;
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits for a free slot, or returns at once once a failure has been seen.
    changed_.wait(lock, [this] { return !free_.empty() || failure_ != errOk; });
    if (failure_ != errOk)
        return failure_;
    const int slot = free_.back();
    free_.pop_back();
    lock.unlock();
    // The slot is ours until the worker gives it back.
    std::copy_n(values, count, slots_[static_cast<std::size_t>(slot)].data());
    lock.lock();
    jobs_.push_back({slot, count, tag});
    changed_.notify_all();
    return errOk;
}

int TBlockWorker::Drain()
{
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            drained_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
    // Read after the join, when the thread no longer writes it.
    return failure_;
}

} // namespace kel
