#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include <immintrin.h>

namespace Kesto {

// A one-byte lock for short slot work. Spins with a pause hint and then yields, because
// on a small machine the holder may be a preempted thread that needs the core.
class SpinLock {
public:
    void lock()
    {
        int spins = 0;
        while (flag_.exchange(1, std::memory_order_acquire) != 0) {
            do {
                if (++spins < 48)
                    _mm_pause();
                else
                    std::this_thread::yield();
            } while (flag_.load(std::memory_order_relaxed) != 0);
        }
    }
    void unlock() { flag_.store(0, std::memory_order_release); }

private:
    std::atomic<std::uint8_t> flag_{0};
};

// Locks two spin locks in address order, so that two threads locking the same pair from
// opposite sides never wait on each other; the same lock twice is taken once.
class SpinLockPair {
public:
    SpinLockPair(SpinLock &a, SpinLock &b)
        : first_(&a < &b ? &a : &b)
        , second_(&a == &b ? nullptr : (&a < &b ? &b : &a))
    {
        first_->lock();
        if (second_)
            second_->lock();
    }
    ~SpinLockPair()
    {
        if (second_)
            second_->unlock();
        first_->unlock();
    }
    SpinLockPair(const SpinLockPair &) = delete;
    SpinLockPair &operator=(const SpinLockPair &) = delete;

private:
    SpinLock *first_;
    SpinLock *second_;
};

} // namespace Kesto
