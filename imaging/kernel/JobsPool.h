#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "imaging/kernel/HardwareThreads.h"

namespace Kesto {

// A fixed set of worker threads fed from one FIFO ring of tasks. Tasks belong to groups;
// a group is one running parallelFor, which waits for its pending count to reach zero
// and then rethrows the first exception any of its tasks raised.
//
// Everything is preallocated inside the object (a pool is about 1 MB), so queueing a
// task allocates nothing beyond the task's own copy of its function.
//
// Waiting threads run queued tasks of any group instead of sleeping, which is what
// lets a task itself call parallelFor, even on a pool with a single worker.
class JobsPool {
public:
    static constexpr int kRingSlots = 16384;
    // One slot always stays free, so the ring is full at kRingSlots - 1 tasks.
    static constexpr int kRingCapacity = kRingSlots - 1;
    static constexpr int kGroups = 16384;

    // Starts min(requested, hardware) workers (all of them for 0 or an out-of-range
    // request). KESTO_OVERRIDE_THREADS, when it holds a positive integer, replaces that
    // count by min(hardware, value). Returns once every worker runs under its name
    // "JobsPool #NN". Throws std::system_error "thread constructor
    // failed" when a worker cannot be started, after joining the ones already running.
    explicit JobsPool(int requested);
    // Stops and joins the workers; tasks still queued are dropped without running.
    ~JobsPool();

    JobsPool(const JobsPool &) = delete;
    JobsPool &operator=(const JobsPool &) = delete;

    int threadCount() const { return threadCount_; }

    // Allocates a group and queues one task per chunk [lo, min(lo + length, last)) for
    // lo = begin, begin + length, ... below last. A chunk the pool refuses because it is
    // stopping runs right here instead, so every chunk runs exactly once.
    int submitRange(const std::function<void(unsigned, unsigned)> &body, unsigned begin,
                    unsigned last, unsigned length);

    // Returns once every task of the group has finished, running queued tasks (of any
    // group) meanwhile; then frees the group and rethrows its first exception.
    void wait(int group);

    // Takes the oldest task and runs it. A blocking call sleeps until a task arrives and
    // gives up when the pool stops; a non-blocking call runs what is queued even after
    // stop. Returns whether a task was taken.
    bool runOne(bool nonBlocking);

    // Queues a task, waiting for space while the ring is full. Returns false, with the
    // task not queued, once the pool is stopping. Tasks of a negative group are popped
    // and dropped without running.
    bool push(std::function<void()> task, int group);
    bool tryPush(std::function<void()> &task, int group);

    // Keeps std::current_exception() as the group's exception unless it has one.
    void recordException(int group);

    // Sets the stop flag, wakes every waiter and joins the workers. Queued tasks stay
    // queued for the threads that wait on their groups. Idempotent; must not be called
    // from a worker.
    void stop();

private:
    struct Slot {
        std::function<void()> task;
        int group = -1;
    };
    struct Group {
        int pending = 0;
        std::exception_ptr exception;
        std::atomic<bool> inUse{false};
    };

    void threadMain(int index);
    bool tryPushLocked(std::function<void()> &task, int group);
    int allocateGroup();
    void finishTask(int group);
    void joinWorkers();

    std::mutex mutex_;
    std::condition_variable groupDone_;
    std::condition_variable taskAvailable_;
    std::condition_variable spaceAvailable_;
    std::condition_variable workerReady_;
    int readyWorkers_ = 0;

    std::array<Slot, kRingSlots> ring_;
    std::array<Group, kGroups> groups_;
    std::atomic<int> groupCursor_{0};
    int head_ = 0;
    int count_ = 0;
    // Written under mutex_ so no sleeper misses it; read anywhere.
    std::atomic<bool> stop_{false};

    std::array<std::thread, kMaxPoolThreads> workers_;
    int threadCount_ = 0;
};

// Test seams: only tests call these.

// Makes the start of worker `index` fail the way std::thread does when the system is
// out of threads (EAGAIN); -1 switches it off.
void failWorkerStartForTesting(int index);

} // namespace Kesto
