#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace Kesto::VRPC {

// A counting semaphore that is one 32-bit counter in memory shared by two processes.
// Wait decrements with a compare-and-swap while the count is above zero; post increments.
// Both are sequentially consistent, so what a writer stored before posting is visible to
// the waiter after its wait. Waiters sleep on a shared futex, but each sleep is bounded and
// re-checks the counter: a peer that only increments the counter and never wakes anyone is
// still noticed (within 2 ms on a busy connection, within 200 ms on an idle one).
class SharedSemaphore {
public:
    enum class WaitResult { Acquired, Cancelled, TimedOut };

    // `handOver` names what a successful wait takes over from the last post, for the thread
    // sanitizer alone (the counter itself when null); see the source.
    explicit SharedSemaphore(uint32_t* counter, const void* handOver = nullptr)
        : counter_(counter), handOver_(handOver ? handOver : counter)
    {
    }

    // Sets the count; only the side that creates the shared memory does this.
    void init(uint32_t count);
    uint32_t value() const;

    bool try_wait();
    // Waits until the count can be taken, `cancelled` returns true (checked at every
    // wake-up) or the steady clock reaches `deadline`.
    WaitResult wait_until(std::chrono::steady_clock::time_point deadline,
                          const std::function<bool()>& cancelled);
    // Increments and wakes one waiter.
    void post();
    // Increments and wakes every waiter, so that all of them re-check their cancel condition.
    void post_and_wake_all();

private:
    void wake(int count);

    uint32_t* counter_;
    const void* handOver_;
};

// Test seam: only tests call this. Sets the bounds of a waiter's sleeps (each starts at
// `first` and doubles up to `longest` while nothing happens); zero for both restores them.
void set_semaphore_sleeps_for_testing(std::chrono::nanoseconds first,
                                      std::chrono::nanoseconds longest);

} // namespace Kesto::VRPC
