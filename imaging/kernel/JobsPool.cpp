#include "imaging/kernel/JobsPool.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "imaging/kernel/ThreadScope.h"

namespace Kesto {

namespace {

std::atomic<int> failingWorker{-1};

// KESTO_OVERRIDE_THREADS is read like std::stoi: leading blanks and a sign allowed,
// trailing characters ignored. Anything unparsable, out of int range or not positive
// means "no override" (0), silently.
int overrideThreads()
{
    const char *text = std::getenv("KESTO_OVERRIDE_THREADS");
    if (text == nullptr)
        return 0;
    try {
        const int value = std::stoi(text);
        return value > 0 ? value : 0;
    } catch (const std::logic_error &) { // invalid_argument, out_of_range
        return 0;
    }
}

int workerCount(int requested)
{
    const int hw = static_cast<int>(hardwareThreads());
    int count = (requested >= 1 && requested <= hw) ? requested : hw;
    if (const int forced = overrideThreads(); forced > 0)
        count = std::min(hw, forced);
    return count;
}

} // namespace

JobsPool::JobsPool(int requested)
{
    const int wanted = workerCount(requested);
    try {
        for (int i = 0; i < wanted; ++i) {
            if (i == failingWorker.load(std::memory_order_relaxed))
                throw std::system_error(EAGAIN, std::generic_category());
            workers_[i] = std::thread(&JobsPool::threadMain, this, i);
            threadCount_ = i + 1;
        }
    } catch (const std::system_error &error) {
        // libstdc++'s own text is only the errno message; say what failed.
        stop();
        throw std::system_error(error.code(), "thread constructor failed");
    }
    std::unique_lock<std::mutex> lock(mutex_);
    workerReady_.wait(lock, [this] { return readyWorkers_ == threadCount_; });
}

JobsPool::~JobsPool()
{
    stop();
}

void JobsPool::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_.store(true, std::memory_order_relaxed);
    }
    taskAvailable_.notify_all();
    spaceAvailable_.notify_all();
    groupDone_.notify_all();
    joinWorkers();
}

void JobsPool::joinWorkers()
{
    for (std::thread &worker : workers_) {
        if (worker.joinable())
            worker.join();
    }
}

void JobsPool::threadMain(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "JobsPool #%02d", index);
    pthread_setname_np(pthread_self(), name);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++readyWorkers_;
    }
    workerReady_.notify_one();

    ThreadScope scope;
    while (!stop_.load(std::memory_order_relaxed))
        runOne(false);
}

bool JobsPool::runOne(bool nonBlocking)
{
    std::function<void()> task;
    int group = -1;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (count_ == 0) {
            if (nonBlocking)
                return false;
            taskAvailable_.wait(lock, [this] { return count_ > 0 || stop_.load(std::memory_order_relaxed); });
        }
        // A stopping pool hands what is left to the threads that wait on their groups.
        if (count_ == 0 || (!nonBlocking && stop_.load(std::memory_order_relaxed)))
            return false;
        Slot &slot = ring_[head_];
        task = std::move(slot.task);
        slot.task = nullptr;
        group = slot.group;
        head_ = (head_ + 1) % kRingSlots;
        --count_;
    }
    spaceAvailable_.notify_one();

    if (group < 0)
        return true;
    try {
        task();
    } catch (...) {
        recordException(group);
    }
    finishTask(group);
    return true;
}

void JobsPool::finishTask(int group)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --groups_[group].pending;
    }
    groupDone_.notify_all();
}

bool JobsPool::tryPushLocked(std::function<void()> &task, int group)
{
    if (count_ >= kRingCapacity || stop_.load(std::memory_order_relaxed))
        return false;
    Slot &slot = ring_[(head_ + count_) % kRingSlots];
    slot.task = std::move(task);
    slot.group = group;
    ++count_;
    return true;
}

bool JobsPool::tryPush(std::function<void()> &task, int group)
{
    bool queued;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued = tryPushLocked(task, group);
    }
    if (queued)
        taskAvailable_.notify_one();
    return queued;
}

bool JobsPool::push(std::function<void()> task, int group)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        spaceAvailable_.wait(lock, [this] {
            return count_ < kRingCapacity || stop_.load(std::memory_order_relaxed);
        });
        if (!tryPushLocked(task, group))
            return false;
    }
    taskAvailable_.notify_one();
    return true;
}

void JobsPool::recordException(int group)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!groups_[group].exception)
        groups_[group].exception = std::current_exception();
}

int JobsPool::allocateGroup()
{
    // The cursor rotates through the table so that a group just freed is the last to
    // be reused; claiming goes through the flag, so two submitters never share a group.
    for (;;) {
        int cursor = groupCursor_.load(std::memory_order_relaxed);
        if (!groupCursor_.compare_exchange_weak(cursor, (cursor + 1) % kGroups,
                                                std::memory_order_relaxed))
            continue;
        bool expected = false;
        if (groups_[cursor].inUse.compare_exchange_strong(expected, true, std::memory_order_acquire))
            return cursor;
        std::this_thread::yield();
    }
}

int JobsPool::submitRange(const std::function<void(unsigned, unsigned)> &body, unsigned begin,
                          unsigned last, unsigned length)
{
    const int group = allocateGroup();
    Group &record = groups_[group];
    // No task of this group is queued yet, so nobody else looks at the record; the
    // first push publishes these writes under the mutex.
    record.exception = nullptr;
    record.pending = static_cast<int>((last - begin - 1) / length + 1);

    for (unsigned lo = begin; lo < last;) {
        const unsigned hi = (last - lo > length) ? lo + length : last;
        std::function<void()> task = [body, lo, hi] { body(lo, hi); };
        if (!push(std::move(task), group)) {
            // The pool is stopping: the chunk must still run before parallelFor returns.
            try {
                body(lo, hi);
            } catch (...) {
                recordException(group);
            }
            finishTask(group);
        }
        lo = hi;
    }
    return group;
}

void JobsPool::wait(int group)
{
    Group &record = groups_[group];
    std::exception_ptr exception;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (record.pending > 0) {
            if (count_ > 0) {
                lock.unlock();
                runOne(true);
                lock.lock();
                continue;
            }
            // Nothing queued: the group's last tasks are running on other threads, and
            // each one signals when it ends.
            groupDone_.wait(lock, [&] { return record.pending == 0 || count_ > 0; });
        }
        exception = std::move(record.exception);
        record.exception = nullptr;
        record.pending = 0;
    }
    record.inUse.store(false, std::memory_order_release);
    if (exception)
        std::rethrow_exception(exception);
}

void failWorkerStartForTesting(int index)
{
    failingWorker.store(index, std::memory_order_relaxed);
}

} // namespace Kesto
