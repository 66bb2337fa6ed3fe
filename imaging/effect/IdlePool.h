#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Kesto {

// How long the render memory of finished renders is kept for later ones. Objects beyond the
// warm ones that have sat idle this long are freed.
constexpr std::chrono::seconds kIdleObjectAge {3};
// Idle objects kept however long they wait: the next render, after any pause, finds its
// memory allocated and faulted in.
constexpr std::size_t kWarmIdleObjects = 1;

// The rule that the pools of the effect's render memory (work areas, planar frames: tens of
// MB each at 1080p, hundreds at 4K) share. A lease takes the most recently returned object,
// so overlapping renders keep using the objects at the top of the stack; the ones below sit
// idle only once fewer renders overlap than before. An object that has sat idle for
// kIdleObjectAge is freed, except the kWarmIdleObjects most recently returned. So a pool
// holds as many objects as the renders of the last few seconds overlapped, and a burst of
// renders gives its memory back a few seconds after it ends.
//
// Idle objects are freed at the pool's next lease or return, or else by one timer thread
// that sleeps until the earliest of them is due (and without a deadline while none is); no
// thread polls. Whoever frees them, the free pages of the heap go back to the system on the
// timer thread alone (see giveBackHeapOnTimer()). The effect makes each pool once and never
// destroys it; a pool that is destroyed leaves the timer first.
class IdlePoolBase
{
public:
    using Clock = std::chrono::steady_clock;

    IdlePoolBase(const IdlePoolBase &) = delete;
    IdlePoolBase &operator=(const IdlePoolBase &) = delete;

protected:
    IdlePoolBase();
    ~IdlePoolBase();

    // The derived pool's destructor calls this first: once it returns the timer no longer
    // calls freeExpired().
    void leaveTimer() noexcept;

    // The rule's clock and figures, the same for every pool.
    static Clock::time_point now() noexcept;
    static std::size_t warmCount() noexcept;
    static Clock::duration idleAge() noexcept;

    // Has the timer hand the free pages of the heap back to the system soon. The renders that
    // overlapped leave free heap behind besides their objects (their frames' tiles, in the
    // arenas of their threads), which the heap would otherwise keep for good. Handing it back
    // walks every arena under its lock, tens of milliseconds after a burst: a lease or return
    // that freed objects leaves that to the timer, so no render walks the heap itself.
    static void giveBackHeapOnTimer() noexcept;

    // Has the timer call freeExpired() once `deadline` has passed. Without a timer thread (one
    // that could not be started) the pool is trimmed at its next lease or return only.
    void trimAt(Clock::time_point deadline) noexcept;
    // Drops the pool's deadline: nothing idle is left for the timer.
    void cancelTrim() noexcept;

private:
    friend class IdlePoolTimer;

    // Frees the idle objects that are due and asks the timer back for the next one; true when
    // it freed any.
    virtual bool freeExpired() noexcept = 0;

    IdlePoolBase *m_nextPool = nullptr; // the timer's list, under its lock
    bool m_armed = false;
    Clock::time_point m_deadline;
};

template<class T>
class IdlePool final : public IdlePoolBase
{
public:
    IdlePool() = default;
    ~IdlePool() { leaveTimer(); }

    // The most recently returned idle object, or null when none is idle: the caller builds a
    // new one then.
    std::unique_ptr<T> take() noexcept
    {
        trim();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_idle.empty())
            return nullptr;
        std::unique_ptr<T> object = std::move(m_idle.back().object);
        m_idle.pop_back();
        return object;
    }

    // Keeps a returned object for later leases. Called from lease destructors, so it never
    // throws: without room to record it, the object is freed.
    void give(std::unique_ptr<T> object) noexcept
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            try {
                m_idle.push_back({nullptr, now()});
                m_idle.back().object = std::move(object);
            } catch (...) {
                // `object` is freed when this call ends, outside the lock.
            }
        }
        trim();
    }

    std::size_t idleCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_idle.size();
    }

    // Frees every idle object, warm ones included.
    void clear() noexcept
    {
        std::vector<Idle> dropped;
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_idle);
        cancelTrim();
    }

private:
    struct Idle
    {
        std::unique_ptr<T> object;
        Clock::time_point since;
    };

    // At a lease or return: the freeing stays with the caller, the heap goes to the timer.
    void trim() noexcept
    {
        if (freeExpired())
            giveBackHeapOnTimer();
    }

    bool freeExpired() noexcept override
    {
        bool freed = false;
        // One object at a time, each freed outside the lock: freeing hundreds of MB takes a
        // while, and other renders lease and return meanwhile.
        while (std::unique_ptr<T> expired = takeExpired())
            freed = true;
        return freed;
    }

    // The oldest idle object when it is due and not warm; else null, with the timer asked
    // back for when the oldest is due.
    std::unique_ptr<T> takeExpired() noexcept
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_idle.size() <= warmCount())
            return nullptr;
        const Clock::time_point due = m_idle.front().since + idleAge();
        if (now() < due) {
            trimAt(due);
            return nullptr;
        }
        std::unique_ptr<T> expired = std::move(m_idle.front().object);
        m_idle.erase(m_idle.begin());
        return expired;
    }

    mutable std::mutex m_mutex;
    std::vector<Idle> m_idle; // in the order returned: the most recent last
};

// Test seams: only tests and benchmarks call these. They change the rule of every pool.

using IdlePoolClockForTesting = IdlePoolBase::Clock::time_point (*)();
// nullptr: the steady clock.
void setIdlePoolClockForTesting(IdlePoolClockForTesting clock);
void setIdlePoolRuleForTesting(std::size_t warm, IdlePoolBase::Clock::duration age);
// Has the timer look at its deadlines again, as after a clock set forward by hand.
void wakeIdlePoolTimerForTesting();
// Called on the timer thread in place of handing the heap back to the system; nullptr: the
// system's hand-back (none under a sanitizer).
using IdlePoolHeapHandBackForTesting = void (*)();
void setIdlePoolHeapHandBackForTesting(IdlePoolHeapHandBackForTesting handBack);
// Until when the timer sleeps, on the pools' clock: Clock::time_point::max() while it sleeps
// with no deadline, when only a new deadline or hand-back wakes it; Clock::time_point::min()
// while it is awake or not yet started.
IdlePoolBase::Clock::time_point idlePoolTimerSleepsUntilForTesting();

} // namespace Kesto
