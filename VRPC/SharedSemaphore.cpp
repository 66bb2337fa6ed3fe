#include "VRPC/SharedSemaphore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
#define VYRO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VYRO_THREAD_SANITIZER 1
#endif
#endif

#ifdef VYRO_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace Kesto::VRPC {

namespace {

// The thread sanitizer sees this process only. A mailbox's slot passes from one writer
// thread to the next through the peer process (a post of "message present" here, the
// peer's read and its post of "slot free" there, a successful wait here), so the
// sanitizer would take the two writers' stores into the slot for a race. Telling it that
// every post releases, and every successful wait acquires, the mailbox's hand-over object
// states what the peer guarantees. Only sanitizer builds carry this.
#ifdef VYRO_THREAD_SANITIZER
void handOverRelease(const void* object)
{
    __tsan_release(const_cast<void*>(object));
}
void handOverAcquire(const void* object)
{
    __tsan_acquire(const_cast<void*>(object));
}
#else
void handOverRelease(const void*) {}
void handOverAcquire(const void*) {}
#endif

// A post that comes without a futex wake-up is noticed at the end of the current sleep.
// Sleeps start short and double while nothing happens, so that a busy connection notices
// such posts within milliseconds and an idle one wakes only a few times per second.
constexpr std::chrono::nanoseconds kFirstSleep = std::chrono::milliseconds(2);
constexpr std::chrono::nanoseconds kLongestSleep = std::chrono::milliseconds(200);

std::atomic<std::chrono::nanoseconds::rep> firstSleep{kFirstSleep.count()};
std::atomic<std::chrono::nanoseconds::rep> longestSleep{kLongestSleep.count()};

long futex(uint32_t* address, int op, uint32_t value, const timespec* timeout)
{
    // No FUTEX_PRIVATE_FLAG: the counter lives in a mapping shared with another process.
    return ::syscall(SYS_futex, address, op, value, timeout, nullptr, 0);
}

} // namespace

void SharedSemaphore::init(uint32_t count)
{
    __atomic_exchange_n(counter_, count, __ATOMIC_SEQ_CST);
}

uint32_t SharedSemaphore::value() const
{
    return __atomic_load_n(counter_, __ATOMIC_SEQ_CST);
}

bool SharedSemaphore::try_wait()
{
    uint32_t current = __atomic_load_n(counter_, __ATOMIC_SEQ_CST);
    while (current > 0) {
        if (__atomic_compare_exchange_n(counter_, &current, current - 1, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST)) {
            handOverAcquire(handOver_);
            return true;
        }
    }
    return false;
}

SharedSemaphore::WaitResult SharedSemaphore::wait_until(std::chrono::steady_clock::time_point deadline,
                                                        const std::function<bool()>& cancelled)
{
    const std::chrono::nanoseconds first(firstSleep.load(std::memory_order_relaxed));
    const std::chrono::nanoseconds longestAllowed(longestSleep.load(std::memory_order_relaxed));
    std::chrono::nanoseconds longest = first;
    for (;;) {
        if (try_wait())
            return WaitResult::Acquired;
        if (cancelled && cancelled())
            return WaitResult::Cancelled;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return WaitResult::TimedOut;
        auto sleep = std::min<std::chrono::nanoseconds>(deadline - now, longest);
        const auto wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(sleep);
        timespec timeout{time_t(wholeSeconds.count()), long((sleep - wholeSeconds).count())};
        // Sleeps only while the count is still 0; a post in between makes this return at once.
        if (futex(counter_, FUTEX_WAIT, 0, &timeout) != 0 && errno == ETIMEDOUT)
            longest = std::min(longest * 2, longestAllowed);
        else
            longest = first;
    }
}

void SharedSemaphore::post()
{
    handOverRelease(handOver_);
    __atomic_add_fetch(counter_, 1, __ATOMIC_SEQ_CST);
    wake(1);
}

void SharedSemaphore::post_and_wake_all()
{
    handOverRelease(handOver_);
    __atomic_add_fetch(counter_, 1, __ATOMIC_SEQ_CST);
    wake(INT_MAX);
}

void SharedSemaphore::wake(int count)
{
    futex(counter_, FUTEX_WAKE, uint32_t(count), nullptr);
}

void set_semaphore_sleeps_for_testing(std::chrono::nanoseconds first,
                                      std::chrono::nanoseconds longest)
{
    const bool restore = first.count() == 0 && longest.count() == 0;
    firstSleep.store((restore ? kFirstSleep : first).count(), std::memory_order_relaxed);
    longestSleep.store((restore ? kLongestSleep : longest).count(), std::memory_order_relaxed);
}

} // namespace Kesto::VRPC
