#include "imaging/kernel/ParallelFor.h"

#include <atomic>
#include <thread>

#include "imaging/kernel/HardwareThreads.h"
#include "imaging/kernel/JobsPool.h"

namespace Kesto {

namespace {

// The process-wide pool. Every member is constant-initialised and trivially
// destructible, so the holder stays usable while other static objects are destroyed.
struct GlobalPoolHolder {
    std::atomic<bool> locked{false};
    JobsPool *pool = nullptr;
    // Set by the exit path: from then on loops run entirely in their caller.
    bool closed = false;
    // Loops that took the pointer and have not finished with it yet.
    std::atomic<int> users{0};

    void lock()
    {
        while (locked.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { locked.store(false, std::memory_order_release); }
};

GlobalPoolHolder holder;

// Returns the pool registered as one more user, or null when the holder is closed.
// Building the pool (starting its workers) happens under the spin lock; if that throws
// the pointer stays null and the next loop tries again.
JobsPool *acquirePool()
{
    holder.lock();
    if (holder.closed) {
        holder.unlock();
        return nullptr;
    }
    if (holder.pool == nullptr) {
        try {
            holder.pool = new JobsPool(0);
        } catch (...) {
            holder.unlock();
            throw;
        }
    }
    holder.users.fetch_add(1, std::memory_order_relaxed);
    JobsPool *pool = holder.pool;
    holder.unlock();
    return pool;
}

void releasePool()
{
    holder.users.fetch_sub(1, std::memory_order_release);
}

// Other threads may still be inside a loop when the process exits: they finish their
// chunks on their own once the workers are gone, and the pool is freed only after the
// last of them has let go.
void shutDownGlobalPool()
{
    holder.lock();
    holder.closed = true;
    JobsPool *pool = holder.pool;
    holder.pool = nullptr;
    holder.unlock();
    if (pool == nullptr)
        return;
    pool->stop();
    while (holder.users.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
    delete pool;
}

struct ExitHook {
    ~ExitHook() { shutDownGlobalPool(); }
} exitHook;

struct PoolUser {
    JobsPool *pool;
    ~PoolUser()
    {
        if (pool != nullptr)
            releasePool();
    }
};

} // namespace

void parallelFor(unsigned begin, unsigned end, const std::function<void(unsigned, unsigned)> &body,
                 unsigned grain, unsigned maxThreads)
{
    if (end < begin)
        return;
    const unsigned n = end - begin;
    const unsigned g = grain < 1 ? 1 : grain;
    if (g >= n) {
        body(begin, end);
        return;
    }

    const unsigned hw = hardwareThreads();
    const unsigned threads = (maxThreads >= 1 && maxThreads <= hw) ? maxThreads : hw;
    const unsigned pieces = grain < 2 ? n : n / g;
    const unsigned k = threads < pieces ? threads : pieces;
    // n >= 2 and k >= 1 here; these forms cannot overflow for n near 2^32.
    const unsigned length = (n - 1) / k + 1;
    const unsigned chunks = (n - 1) / length + 1;
    if (chunks == 1) {
        body(begin, end);
        return;
    }

    const PoolUser user{acquirePool()};
    if (user.pool == nullptr) {
        body(begin, end);
        return;
    }

    const unsigned last = begin + length * (chunks - 1);
    const int group = user.pool->submitRange(body, begin, last, length);
    try {
        body(last, end);
    } catch (...) {
        user.pool->recordException(group);
    }
    user.pool->wait(group);
}

void resetJobsPoolForTesting()
{
    shutDownGlobalPool();
    holder.lock();
    holder.closed = false;
    holder.unlock();
}

} // namespace Kesto
