#include "imaging/effect/IdlePool.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>

// Under a sanitizer the heap is the sanitizer's own: glibc's, which malloc_trim walks, is
// never set up then, and trimming it crashes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VYRO_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) \
    || __has_feature(memory_sanitizer)
#define VYRO_SANITIZER_HEAP 1
#endif
#endif

#if defined(__GLIBC__) && !defined(VYRO_SANITIZER_HEAP)
#define VYRO_TRIM_GLIBC_HEAP 1
#include <malloc.h>
#endif

namespace Kesto {

namespace {

IdlePoolBase::Clock::time_point steadyNow()
{
    return IdlePoolBase::Clock::now();
}

struct IdlePoolRule
{
    std::atomic<IdlePoolClockForTesting> clock {&steadyNow};
    std::atomic<IdlePoolHeapHandBackForTesting> handBack {nullptr};
    std::atomic<std::size_t> warm {kWarmIdleObjects};
    std::atomic<std::int64_t> age {
        std::chrono::duration_cast<IdlePoolBase::Clock::duration>(kIdleObjectAge).count()};
};

IdlePoolRule &rule()
{
    static IdlePoolRule *instance = new IdlePoolRule;
    return *instance;
}

void giveBackHeap() noexcept
{
    if (const IdlePoolHeapHandBackForTesting handBack = rule().handBack.load()) {
        handBack();
        return;
    }
#ifdef VYRO_TRIM_GLIBC_HEAP
    malloc_trim(0);
#endif
}

} // namespace

// Calls each pool's freeExpired() once its deadline has passed, and hands the heap back to
// the system after objects were freed, by a pool's lease or return or by itself. Its thread
// starts with the first deadline or hand-back and sleeps until the earliest deadline, or
// without one while no pool has one. Never destroyed: pools and their deadlines may outlive
// static destructors.
class IdlePoolTimer
{
public:
    static IdlePoolTimer &instance()
    {
        static IdlePoolTimer *timer = new IdlePoolTimer;
        return *timer;
    }

    void join(IdlePoolBase *pool)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pool->m_nextPool = m_pools;
        m_pools = pool;
    }

    void leave(IdlePoolBase *pool)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [&] { return m_trimming != pool; });
        for (IdlePoolBase **link = &m_pools; *link; link = &(*link)->m_nextPool) {
            if (*link == pool) {
                *link = pool->m_nextPool;
                break;
            }
        }
    }

    void arm(IdlePoolBase *pool, IdlePoolBase::Clock::time_point deadline) noexcept
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // No timer: the pools are trimmed at their leases and returns alone.
        if (!start())
            return;
        if (pool->m_armed && pool->m_deadline <= deadline)
            return;
        pool->m_armed = true;
        pool->m_deadline = deadline;
        m_wake.notify_all();
    }

    void disarm(IdlePoolBase *pool) noexcept
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pool->m_armed = false;
    }

    void giveBackHeapSoon() noexcept
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Kept without a timer: the heap goes back once one starts.
        m_heapDue = true;
        if (start())
            m_wake.notify_all();
    }

    void wake()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wake.notify_all();
    }

    IdlePoolBase::Clock::time_point sleepsUntil()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sleepsUntil;
    }

private:
    IdlePoolTimer() = default;

    // Starts the thread unless it runs; false when it could not be started, and the next
    // deadline or hand-back tries again. Under the lock.
    bool start() noexcept
    {
        if (!m_started) {
            try {
                std::thread([this] { run(); }).detach();
                m_started = true;
            } catch (...) {
            }
        }
        return m_started;
    }

    [[noreturn]] void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const IdlePoolBase::Clock::time_point now = rule().clock.load()();
            IdlePoolBase *due = nullptr;
            const IdlePoolBase *next = nullptr;
            for (IdlePoolBase *pool = m_pools; pool && !due; pool = pool->m_nextPool) {
                if (!pool->m_armed)
                    continue;
                if (pool->m_deadline <= now)
                    due = pool;
                else if (!next || pool->m_deadline < next->m_deadline)
                    next = pool;
            }
            if (due) {
                due->m_armed = false;
                m_trimming = due;
                lock.unlock();
                const bool freed = due->freeExpired();
                lock.lock();
                m_trimming = nullptr;
                m_heapDue = m_heapDue || freed;
                m_wake.notify_all();
            } else if (m_heapDue) {
                // Once every due pool is trimmed: one hand-back for all that they freed.
                m_heapDue = false;
                lock.unlock();
                giveBackHeap();
                lock.lock();
            } else if (next) {
                m_sleepsUntil = next->m_deadline;
                m_wake.wait_for(lock, next->m_deadline - now);
                m_sleepsUntil = IdlePoolBase::Clock::time_point::min();
            } else {
                m_sleepsUntil = IdlePoolBase::Clock::time_point::max();
                m_wake.wait(lock);
                m_sleepsUntil = IdlePoolBase::Clock::time_point::min();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    IdlePoolBase *m_pools = nullptr;
    IdlePoolBase *m_trimming = nullptr;
    bool m_started = false;
    bool m_heapDue = false;
    IdlePoolBase::Clock::time_point m_sleepsUntil = IdlePoolBase::Clock::time_point::min();
};

IdlePoolBase::IdlePoolBase()
{
    IdlePoolTimer::instance().join(this);
}

IdlePoolBase::~IdlePoolBase() = default;

void IdlePoolBase::leaveTimer() noexcept
{
    IdlePoolTimer::instance().leave(this);
}

IdlePoolBase::Clock::time_point IdlePoolBase::now() noexcept
{
    return rule().clock.load()();
}

std::size_t IdlePoolBase::warmCount() noexcept
{
    return rule().warm.load();
}

IdlePoolBase::Clock::duration IdlePoolBase::idleAge() noexcept
{
    return Clock::duration(rule().age.load());
}

void IdlePoolBase::giveBackHeapOnTimer() noexcept
{
    IdlePoolTimer::instance().giveBackHeapSoon();
}

void IdlePoolBase::trimAt(Clock::time_point deadline) noexcept
{
    IdlePoolTimer::instance().arm(this, deadline);
}

void IdlePoolBase::cancelTrim() noexcept
{
    IdlePoolTimer::instance().disarm(this);
}

void setIdlePoolClockForTesting(IdlePoolClockForTesting clock)
{
    rule().clock.store(clock ? clock : &steadyNow);
    IdlePoolTimer::instance().wake();
}

void setIdlePoolRuleForTesting(std::size_t warm, IdlePoolBase::Clock::duration age)
{
    rule().warm.store(warm);
    rule().age.store(age.count());
    IdlePoolTimer::instance().wake();
}

void wakeIdlePoolTimerForTesting()
{
    IdlePoolTimer::instance().wake();
}

void setIdlePoolHeapHandBackForTesting(IdlePoolHeapHandBackForTesting handBack)
{
    rule().handBack.store(handBack);
}

IdlePoolBase::Clock::time_point idlePoolTimerSleepsUntilForTesting()
{
    return IdlePoolTimer::instance().sleepsUntil();
}

} // namespace Kesto
