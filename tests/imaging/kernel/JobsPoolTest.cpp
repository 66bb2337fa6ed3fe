/*
 * Exercises the pool's bounded queue, its stop and its thread count on local JobsPool objects. The
 * queue tests first park the single worker in a BlockedWorker task, so what they queue next stays
 * queued until release() and the outcome does not hang on timing. The other tests need no parked
 * worker: one submits to a pool already stopped, one counts the threads a pool starts.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PoolTestSupport.h"

namespace Kesto::test {
namespace {

using JobsPoolRing = PoolTest;

// Keeps the only worker of a pool busy in a task until released.
class BlockedWorker {
public:
    explicit BlockedWorker(JobsPool &pool) : pool_(pool)
    {
        std::shared_future<void> released = release_.get_future().share();
        group_ = pool.submitRange(
            [this, released](unsigned, unsigned) {
                busy_ = true;
                released.wait();
            },
            0, 1, 1);
        // Once the task has begun it has left the queue, so the test has the full ring capacity to
        // itself.
        while (!busy_)
            std::this_thread::yield();
    }
    ~BlockedWorker()
    {
        // Must come before the wait, which would otherwise never end, as the task itself waits for
        // this signal. It also frees the worker when a failed ASSERT leaves the test early.
        release();
        pool_.wait(group_);
    }

    // Lets the task end without waiting for it here: a waiting thread runs queued tasks.
    void release()
    {
        // Setting a promise twice throws, and the destructor calls this again after an explicit
        // release.
        if (!released_) {
            released_ = true;
            release_.set_value();
        }
    }

private:
    JobsPool &pool_;
    std::promise<void> release_;
    std::atomic<bool> busy_{false};
    bool released_ = false;
    int group_ = -1;
};

TEST_F(JobsPoolRing, PushWaitsForSpaceOnlyWhenFull)
{
    JobsPool pool(1);
    ASSERT_EQ(pool.threadCount(), 1);

    BlockedWorker blocked(pool);

    // Tasks of a negative group are dropped when popped, so filling the ring runs nothing.
    for (int i = 0; i < JobsPool::kRingCapacity; ++i)
        ASSERT_TRUE(pool.push([] {}, -1));

    std::function<void()> extra = [] {};
    EXPECT_FALSE(pool.tryPush(extra, -1));

    std::atomic<bool> pushed{false};
    std::thread pusher([&] {
        pool.push([] {}, -1);
        pushed = true;
    });
    // A slow machine can only hide a push that fails to block, not make a correct one fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(pushed);

    blocked.release();
    pusher.join();
    EXPECT_TRUE(pushed);
}

TEST_F(JobsPoolRing, RunsTasksInQueueOrder)
{
    JobsPool pool(1);
    BlockedWorker blocked(pool);

    std::mutex mutex;
    std::vector<unsigned> order;
    const int group = pool.submitRange(
        [&](unsigned lo, unsigned) {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(lo);
        },
        0, 50, 1);
    blocked.release();
    // Only the worker may run them: a waiting thread would help and mix the order.
    for (;;) {
        std::lock_guard<std::mutex> lock(mutex);
        if (order.size() == 50)
            break;
    }
    pool.wait(group);
    std::vector<unsigned> expected(50);
    for (unsigned i = 0; i < 50; ++i)
        expected[i] = i;
    EXPECT_EQ(order, expected);
}

TEST_F(JobsPoolRing, StoppedPoolRunsSubmittedChunksInTheCaller)
{
    JobsPool pool(2);
    pool.stop();
    EXPECT_TRUE(poolThreadNames().empty());

    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> runs[8] = {};
    std::atomic<bool> allOnCaller{true};
    const int group = pool.submitRange(
        [&](unsigned lo, unsigned hi) {
            allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
            for (unsigned i = lo; i < hi; ++i)
                ++runs[i];
            // Chunks start at 0, 2, 4 and 6. The third throws after counting, yet 6 and 7 must
            // still be counted once.
            if (lo == 4)
                throw std::runtime_error("late");
        },
        0, 8, 2);
    EXPECT_THROW(pool.wait(group), std::runtime_error);
    for (auto &r : runs)
        EXPECT_EQ(r.load(), 1);
    EXPECT_TRUE(allOnCaller);
}

TEST_F(JobsPoolRing, LocalPoolHonoursRequestAndOverride)
{
    {
        JobsPool pool(2);
        EXPECT_EQ(pool.threadCount(), 2);
        EXPECT_EQ(poolThreadNames(), expectedPoolNames(2));
    }
    EXPECT_TRUE(poolThreadNames().empty());

    // The override also raises the count: one thread is requested and five start.
    setenv("KESTO_OVERRIDE_THREADS", "5", 1);
    JobsPool overridden(1);
    EXPECT_EQ(overridden.threadCount(), 5);
}

} // namespace
} // namespace Kesto::test
