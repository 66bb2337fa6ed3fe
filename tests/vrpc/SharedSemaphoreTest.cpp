#include "ThreadSleep.h"

#include "VRPC/SharedSemaphore.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Kesto::VRPC;
using namespace Kesto::VRPC::Testing;
using namespace std::chrono;
using Result = SharedSemaphore::WaitResult;

namespace {

// A counter in memory shared with forked children, as in a mailbox file.
struct SharedCounter {
    SharedCounter()
    {
        void* memory = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        counter = static_cast<uint32_t*>(memory);
    }
    ~SharedCounter() { ::munmap(counter, 4096); }
    uint32_t* counter;
};

steady_clock::time_point in(milliseconds delay)
{
    return steady_clock::now() + delay;
}

// Waiters sleep for seconds at a time: one that was not woken by a post would notice it
// only at the end of such a sleep.
struct LongSleeps {
    static constexpr seconds kSleep{5};
    LongSleeps() { set_semaphore_sleeps_for_testing(kSleep, kSleep); }
    ~LongSleeps() { set_semaphore_sleeps_for_testing({}, {}); }
};

} // namespace

TEST(SharedSemaphore, CountsAndTimesOut)
{
    SharedCounter memory;
    SharedSemaphore s(memory.counter);
    s.init(2);
    EXPECT_EQ(Result::Acquired, s.wait_until(in(milliseconds(0)), {}));
    EXPECT_TRUE(s.try_wait());
    EXPECT_FALSE(s.try_wait());
    auto start = steady_clock::now();
    EXPECT_EQ(Result::TimedOut, s.wait_until(start + milliseconds(50), {}));
    EXPECT_GE(steady_clock::now() - start, milliseconds(50));
    EXPECT_EQ(0u, s.value());
}

TEST(SharedSemaphore, CancelConditionEndsTheWait)
{
    SharedCounter memory;
    SharedSemaphore s(memory.counter);
    s.init(0);
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(milliseconds(20));
        stop = true;
        s.post_and_wake_all();
        s.try_wait(); // take the wake-up post back; only the condition should end the waits
    });
    std::vector<std::thread> waiters;
    std::atomic<int> cancelled{0};
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (s.wait_until(in(seconds(10)), [&] { return stop.load(); }) == Result::Cancelled)
                ++cancelled;
        });
    for (auto& t : waiters)
        t.join();
    stopper.join();
    EXPECT_GE(cancelled.load(), 3); // one may have taken the post before it was taken back
}

TEST(SharedSemaphore, PeerThatOnlyIncrementsIsNoticed)
{
    SharedCounter memory;
    SharedSemaphore s(memory.counter);
    s.init(0);
    pid_t child = ::fork();
    if (child == 0) {
        ::usleep(100000);
        __atomic_add_fetch(memory.counter, 1, __ATOMIC_SEQ_CST); // no futex wake
        ::_exit(0);
    }
    auto start = steady_clock::now();
    EXPECT_EQ(Result::Acquired, s.wait_until(start + seconds(10), {}));
    EXPECT_LT(steady_clock::now() - start, seconds(2));
    ::waitpid(child, nullptr, 0);
}

TEST(SharedSemaphore, PostsFromAnotherProcessAreNeitherLostNorDoubled)
{
    SharedCounter memory;
    SharedSemaphore s(memory.counter);
    s.init(0);
    constexpr int kPosts = 2000;
    pid_t child = ::fork();
    if (child == 0) {
        SharedSemaphore poster(memory.counter);
        for (int i = 0; i < kPosts; ++i)
            poster.post();
        ::_exit(0);
    }
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 4; ++t)
        waiters.emplace_back([&] {
            while (s.wait_until(in(milliseconds(300)), {}) == Result::Acquired)
                ++taken;
        });
    for (auto& t : waiters)
        t.join();
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(kPosts, taken.load());
    EXPECT_EQ(0u, s.value());
}

// Each post must wake the waiters it is meant for. The waiters are asleep in the kernel
// before the post; with seconds-long sleeps a missing wake-up shows as a late return.
TEST(SharedSemaphore, PostWakesSleepingWaitersAtOnce)
{
    struct Case {
        const char* name;
        int waiters;
        bool wakeAll; // post_and_wake_all, with the waiters' cancel condition set first
    } cases[] = {
        {"post", 1, false},
        {"post_and_wake_all", 3, true},
    };
    LongSleeps sleeps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedCounter memory;
        SharedSemaphore s(memory.counter);
        s.init(0);
        std::atomic<bool> stop{false};
        std::atomic<int> returned{0};
        std::vector<std::atomic<pid_t>> tids(size_t(c.waiters));
        std::vector<std::thread> waiters;
        for (int i = 0; i < c.waiters; ++i)
            waiters.emplace_back([&, i] {
                tids[size_t(i)] = ::gettid();
                s.wait_until(in(seconds(60)), [&] { return stop.load(); });
                ++returned;
            });
        bool asleep = true;
        for (const auto& tid : tids) {
            auto giveUp = in(seconds(30));
            while ((tid == 0 || !sleepsOn(tid, memory.counter)) && steady_clock::now() < giveUp)
                std::this_thread::sleep_for(milliseconds(1));
            asleep = asleep && sleepsOn(tid, memory.counter);
        }
        EXPECT_TRUE(asleep) << "a waiter never went to sleep";
        auto posted = steady_clock::now();
        if (c.wakeAll) {
            stop = true;
            s.post_and_wake_all();
        } else {
            s.post();
        }
        while (returned < c.waiters && steady_clock::now() - posted < 2 * LongSleeps::kSleep)
            std::this_thread::sleep_for(milliseconds(1));
        const auto tookMs = duration_cast<milliseconds>(steady_clock::now() - posted).count();
        for (auto& t : waiters)
            t.join();
        EXPECT_LT(tookMs, duration_cast<milliseconds>(LongSleeps::kSleep).count() / 5);
    }
}
