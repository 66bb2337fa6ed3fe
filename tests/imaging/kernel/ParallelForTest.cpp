#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "PoolTestSupport.h"

namespace Kesto::test {
namespace {

struct Call {
    unsigned lo;
    unsigned hi;
    bool onCaller;
    bool operator<(const Call &o) const { return std::tie(lo, hi) < std::tie(o.lo, o.hi); }
    bool operator==(const Call &o) const
    {
        return lo == o.lo && hi == o.hi && onCaller == o.onCaller;
    }
};

void PrintTo(const Call &c, std::ostream *os)
{
    *os << "[" << c.lo << "," << c.hi << ")" << (c.onCaller ? " caller" : " pool");
}

struct Recorded {
    std::vector<Call> calls;
    bool poolThreadNamesOk = true;
};

// Runs one loop and records every call, sorted by range. Each call waits (a few
// seconds at most) until `concurrent` calls have begun: otherwise the caller, which
// runs queued chunks while it waits, could take chunks before the workers wake up.
Recorded runRecorded(unsigned begin, unsigned end, unsigned grain, unsigned maxThreads, std::size_t concurrent)
{
    Recorded out;
    std::mutex mutex;
    std::atomic<std::size_t> entered{0};
    const std::thread::id caller = std::this_thread::get_id();
    parallelFor(
        begin, end,
        [&](unsigned lo, unsigned hi) {
            ++entered;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (entered.load() < concurrent && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            const bool onCaller = std::this_thread::get_id() == caller;
            const bool named = onCaller || currentThreadName().rfind("JobsPool #", 0) == 0;
            std::lock_guard<std::mutex> lock(mutex);
            out.calls.push_back({lo, hi, onCaller});
            out.poolThreadNamesOk = out.poolThreadNamesOk && named;
        },
        grain, maxThreads);
    std::sort(out.calls.begin(), out.calls.end());
    return out;
}

struct ChunkCase {
    const char *name;
    const char *overrideThreads; // null: unset
    unsigned begin, end, grain, maxThreads;
    std::vector<Call> expected;
    bool poolCreated;
};

void PrintTo(const ChunkCase &c, std::ostream *os) { *os << c.name; }

class JobsPoolChunking : public PoolTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(JobsPoolChunking, CutsTheRangeAndRunsTheLastChunkOnTheCaller)
{
    const ChunkCase &c = GetParam();
    if (c.overrideThreads != nullptr)
        setenv("KESTO_OVERRIDE_THREADS", c.overrideThreads, 1);
    const Recorded r = runRecorded(c.begin, c.end, c.grain, c.maxThreads, c.expected.size());
    EXPECT_EQ(r.calls, c.expected);
    EXPECT_TRUE(r.poolThreadNamesOk);
    EXPECT_EQ(!poolThreadNames().empty(), c.poolCreated);
}

std::vector<Call> poolChunks(unsigned begin, unsigned length, unsigned count, unsigned end)
{
    std::vector<Call> calls;
    unsigned lo = begin;
    for (unsigned i = 0; i < count; ++i, lo += length)
        calls.push_back({lo, lo + length, false});
    calls.push_back({lo, end, true});
    return calls;
}

INSTANTIATE_TEST_SUITE_P(
    Hw8, JobsPoolChunking,
    ::testing::Values(
        ChunkCase{"TenByThree", nullptr, 0, 10, 1, 3, poolChunks(0, 4, 2, 10), true},
        ChunkCase{"GrainFour", nullptr, 0, 10, 4, 0, poolChunks(0, 5, 1, 10), true},
        ChunkCase{"TwoElements", nullptr, 0, 2, 1, 3, poolChunks(0, 1, 1, 2), true},
        ChunkCase{"EmptyRangeCallsOnce", nullptr, 7, 7, 1, 0, {{7, 7, true}}, false},
        ChunkCase{"OneThreadIsDirect", nullptr, 0, 10, 1, 1, {{0, 10, true}}, false},
        ChunkCase{"GrainCoversRange", nullptr, 3, 9, 6, 0, {{3, 9, true}}, false},
        ChunkCase{"ReversedRangeCallsNothing", nullptr, 5, 3, 1, 0, {}, false},
        ChunkCase{"GrainZeroActsAsOne", nullptr, 0, 10, 0, 3, poolChunks(0, 4, 2, 10), true},
        ChunkCase{"MaxThreadsAboveHwActsAsHw", nullptr, 0, 16, 1, 99, poolChunks(0, 2, 7, 16), true},
        ChunkCase{"OffsetRange", nullptr, 100, 110, 1, 3, poolChunks(100, 4, 2, 110), true}),
    [](const ::testing::TestParamInfo<ChunkCase> &info) { return std::string(info.param.name); });

// The override lowers the number of workers, not the number of chunks. With fewer
// workers than chunks the caller helps with queued ones, so only its own is pinned.
TEST_F(PoolTest, JobsPoolChunkingOverrideKeepsChunkCount)
{
    setenv("KESTO_OVERRIDE_THREADS", "3", 1);
    const Recorded r = runRecorded(0, 8, 1, 0, 1);
    ASSERT_EQ(r.calls.size(), 8u);
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(r.calls[i].lo, i);
        EXPECT_EQ(r.calls[i].hi, i + 1);
    }
    EXPECT_TRUE(r.calls[7].onCaller);
    EXPECT_EQ(poolThreadNames(), expectedPoolNames(3));
}

TEST_F(PoolTest, JobsPoolChunkingHugeRangeDoesNotOverflow)
{
    std::atomic<unsigned long long> covered{0};
    parallelFor(
        1, 0xFFFFFFFFu, [&](unsigned lo, unsigned hi) { covered += hi - lo; }, 0x10000000u, 0);
    EXPECT_EQ(covered.load(), 0xFFFFFFFEull);
}

struct WorkerCase {
    const char *name;
    unsigned hw;
    const char *overrideThreads;
    int expectedWorkers;
};

void PrintTo(const WorkerCase &c, std::ostream *os) { *os << c.name; }

class JobsPoolWorkers : public PoolTest, public ::testing::WithParamInterface<WorkerCase> {};

TEST_P(JobsPoolWorkers, StartsNamedWorkers)
{
    const WorkerCase &c = GetParam();
    setHardwareThreadsForTesting(c.hw);
    if (c.overrideThreads != nullptr)
        setenv("KESTO_OVERRIDE_THREADS", c.overrideThreads, 1);
    ::testing::internal::CaptureStderr();
    parallelFor(0, 64, [](unsigned, unsigned) {}, 1, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(poolThreadNames(), expectedPoolNames(c.expectedWorkers));
}

INSTANTIATE_TEST_SUITE_P(
    Table, JobsPoolWorkers,
    ::testing::Values(WorkerCase{"Hw8", 8, nullptr, 8}, WorkerCase{"Override3", 8, "3", 3},
                      WorkerCase{"Hw20CappedAt16", 20, nullptr, 16},
                      // Bad override values are ignored without a word.
                      WorkerCase{"OverrideZero", 8, "0", 8}, WorkerCase{"OverrideNegative", 8, "-2", 8},
                      WorkerCase{"OverrideText", 8, "abc", 8}, WorkerCase{"OverrideEmpty", 8, "", 8},
                      WorkerCase{"OverrideAboveHw", 8, "64", 8},
                      WorkerCase{"OverrideOutOfIntRange", 8, "99999999999", 8},
                      WorkerCase{"OverrideLeadingBlanksTrailingText", 8, "  3xyz", 3},
                      WorkerCase{"OverridePlusSign", 8, "+3", 3}),
    [](const ::testing::TestParamInfo<WorkerCase> &info) { return std::string(info.param.name); });

TEST_F(PoolTest, JobsPoolWorkersZeroHardwareThreadsRunsAllOnTheCaller)
{
    setHardwareThreadsForTesting(0);
    const Recorded r = runRecorded(0, 10, 1, 0, 1);
    EXPECT_EQ(r.calls, (std::vector<Call>{{0, 10, true}}));
    EXPECT_TRUE(poolThreadNames().empty());
}

TEST_F(PoolTest, JobsPoolExceptionsFirstIsRethrownAfterAllChunksFinished)
{
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> done[3] = {false, false, false};
        try {
            parallelFor(
                0, 3,
                [&](unsigned lo, unsigned) {
                    // The later pool chunk ends last, well after the caller's chunk.
                    std::this_thread::sleep_for(std::chrono::milliseconds(lo == 1 ? 30 : 0));
                    done[lo] = true;
                    if (lo < 2)
                        throw std::runtime_error("chunk " + std::to_string(lo));
                },
                1, 3);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error &e) {
            const std::string what = e.what();
            EXPECT_TRUE(what == "chunk 0" || what == "chunk 1") << what;
            EXPECT_TRUE(done[0] && done[1] && done[2]);
        }
    }
    std::atomic<unsigned> covered{0};
    parallelFor(0, 100, [&](unsigned lo, unsigned hi) { covered += hi - lo; }, 1, 0);
    EXPECT_EQ(covered.load(), 100u);
}

TEST_F(PoolTest, JobsPoolExceptionsFromTheCallersChunkWaitsForThePool)
{
    std::atomic<bool> poolChunkDone{false};
    EXPECT_THROW(parallelFor(
                     0, 2,
                     [&](unsigned lo, unsigned) {
                         if (lo == 1)
                             throw std::logic_error("caller");
                         std::this_thread::sleep_for(std::chrono::milliseconds(30));
                         poolChunkDone = true;
                     },
                     1, 2),
                 std::logic_error);
    EXPECT_TRUE(poolChunkDone);
}

struct EmptyBodyCase {
    const char *name;
    unsigned end, maxThreads;
};

void PrintTo(const EmptyBodyCase &c, std::ostream *os) { *os << c.name; }

class JobsPoolEmptyBody : public PoolTest, public ::testing::WithParamInterface<EmptyBodyCase> {};

TEST_P(JobsPoolEmptyBody, ThrowsBadFunctionCallAndThePoolStaysUsable)
{
    const std::function<void(unsigned, unsigned)> empty;
    EXPECT_THROW(parallelFor(0, GetParam().end, empty, 1, GetParam().maxThreads), std::bad_function_call);
    const Recorded r = runRecorded(0, 10, 1, 3, 3);
    EXPECT_EQ(r.calls, poolChunks(0, 4, 2, 10));
}

INSTANTIATE_TEST_SUITE_P(Table, JobsPoolEmptyBody,
                         ::testing::Values(EmptyBodyCase{"Direct", 1, 0}, EmptyBodyCase{"Split", 10, 3},
                                           EmptyBodyCase{"AllHw", 64, 0}),
                         [](const ::testing::TestParamInfo<EmptyBodyCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(PoolTest, JobsPoolNestingCompletesWithOneWorker)
{
    setenv("KESTO_OVERRIDE_THREADS", "1", 1);
    std::atomic<unsigned> inner{0};
    parallelFor(
        0, 8,
        [&](unsigned lo, unsigned hi) {
            for (unsigned i = lo; i < hi; ++i)
                parallelFor(0, 16, [&](unsigned a, unsigned b) { inner += b - a; }, 1, 0);
        },
        1, 0);
    EXPECT_EQ(inner.load(), 8u * 16u);
    EXPECT_EQ(poolThreadNames(), expectedPoolNames(1));
}

TEST_F(PoolTest, JobsPoolStartFailureJoinsStartedWorkersAndRetries)
{
    failWorkerStartForTesting(2);
    try {
        parallelFor(0, 10, [](unsigned, unsigned) {}, 1, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error &e) {
        EXPECT_EQ(std::string(e.what()).rfind("thread constructor failed", 0), 0u) << e.what();
        EXPECT_EQ(e.code(), std::errc::resource_unavailable_try_again);
    }
    EXPECT_TRUE(poolThreadNames().empty());

    failWorkerStartForTesting(-1);
    const Recorded r = runRecorded(0, 10, 1, 3, 3);
    EXPECT_EQ(r.calls, poolChunks(0, 4, 2, 10));
    EXPECT_EQ(poolThreadNames(), expectedPoolNames(8));
}

// The pool stops while a loop still has chunks queued: the loop must run each of them
// exactly once and only then return.
TEST_F(PoolTest, JobsPoolStopPendingGroupRunsEveryChunkOnce)
{
    setenv("KESTO_OVERRIDE_THREADS", "1", 1);
    std::atomic<int> runs[8] = {};
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> blocked{0};

    std::atomic<bool> loopReturned{false};
    std::thread loop([&] {
        parallelFor(
            0, 8,
            [&](unsigned lo, unsigned) {
                if (lo == 0 || lo == 7) {
                    ++blocked;
                    opened.wait();
                }
                ++runs[lo];
            },
            1, 0);
        loopReturned = true;
    });
    while (blocked.load() < 2)
        std::this_thread::yield();

    std::thread reset([] { resetJobsPoolForTesting(); });
    // Give the reset time to stop the pool before the blocked chunks go on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(loopReturned);
    gate.set_value();
    loop.join();
    reset.join();

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(runs[i].load(), 1) << "chunk " << i;
    EXPECT_TRUE(poolThreadNames().empty());
}

// Loops from many threads, each throwing its own exception, while the pool is torn
// down and rebuilt under them: every loop covers its range exactly once and gets back
// its own exception.
TEST_F(PoolTest, JobsPoolConcurrencyLoopsKeepTheirGroupsAcrossResets)
{
    constexpr int kThreads = 4;
    constexpr int kLoops = 150;
    std::atomic<int> failures{0};
    std::atomic<bool> running{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int l = 0; l < kLoops; ++l) {
                std::atomic<int> hits[32] = {};
                const std::string mine = std::to_string(t) + "/" + std::to_string(l);
                try {
                    parallelFor(
                        0, 32,
                        [&](unsigned lo, unsigned hi) {
                            for (unsigned i = lo; i < hi; ++i)
                                ++hits[i];
                            if (lo == 0)
                                throw std::runtime_error(mine);
                        },
                        1, 0);
                    ++failures;
                } catch (const std::runtime_error &e) {
                    if (e.what() != mine)
                        ++failures;
                }
                for (auto &h : hits)
                    if (h.load() != 1)
                        ++failures;
            }
        });
    }
    std::thread resetter([&] {
        while (running) {
            resetJobsPoolForTesting();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (auto &t : threads)
        t.join();
    running = false;
    resetter.join();
    EXPECT_EQ(failures.load(), 0);
}

// Two loops whose callers sleep in their waits at the same time, each until its own chunk
// on the pool ends. Loop 0's chunk ends while both callers sleep; loop 1's ends 20 ms
// later, after its caller has gone back to sleep. Each loop must return, only after its own
// chunk, well within a bound of many times its work. Eight rounds on two workers, so that
// the workers and both callers sleep again and again. No reset takes part unless a loop
// misses its bound: then, once every chunk has ended, resets (stopping a pool wakes every
// waiter) free it so that the threads can be joined.
TEST_F(PoolTest, JobsPoolWakeUpsEveryWaitingLoopIsWokenByItsOwnChunk)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    setenv("KESTO_OVERRIDE_THREADS", "2", 1);
    constexpr int kRounds = 8;
    // A round's work is about 40 ms; the bound leaves room for a loaded machine and a
    // sanitizer.
    constexpr auto kBound = std::chrono::seconds(5);

    std::atomic<int> go{0};
    // Per loop, the last round in which its pool chunk started and ended, its caller's own
    // chunk ended, and its parallelFor returned.
    std::atomic<int> started[2] = {}, ended[2] = {}, callerDone[2] = {}, returned[2] = {};
    std::atomic<int> loopsFinished{0};
    std::atomic<bool> abandon{false};
    std::mutex notesMutex;
    std::vector<std::string> notes;
    auto note = [&](int k, int round, const std::string &what) {
        const std::lock_guard<std::mutex> lock(notesMutex);
        notes.push_back("loop " + std::to_string(k) + ", round " + std::to_string(round) + ": "
                        + what);
    };
    auto await = [&](int k, int round, const char *what, auto condition) {
        const auto deadline = Clock::now() + kBound;
        while (!condition()) {
            if (abandon.load())
                return;
            if (Clock::now() > deadline) {
                note(k, round, std::string("no ") + what + " within the bound");
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    auto bothCallersDone = [&](int round) {
        return callerDone[0].load() >= round && callerDone[1].load() >= round;
    };

    auto loop = [&](int k) {
        const std::thread::id caller = std::this_thread::get_id();
        for (int round = 1; round <= kRounds && !abandon.load(); ++round) {
            // Loop 1 starts once a worker holds loop 0's chunk, so that neither caller finds
            // the other's chunk still queued and runs it itself.
            await(k, round, "start", [&] { return (k == 0 ? go : started[0]).load() >= round; });
            if (abandon.load())
                break;
            parallelFor(
                0, 2,
                [&, k, round](unsigned lo, unsigned) {
                    if (lo == 1) {
                        if (std::this_thread::get_id() != caller)
                            note(k, round, "the last chunk ran off its caller");
                        // The caller waits only once a worker has taken its pool chunk.
                        await(k, round, "worker on the pool chunk",
                              [&] { return started[k].load() >= round; });
                        if (k == 0) {
                            // Caller 1 falls asleep first, caller 0 a little later.
                            await(k, round, "caller 1 done",
                                  [&] { return callerDone[1].load() >= round; });
                            std::this_thread::sleep_for(milliseconds(5));
                        }
                        callerDone[k] = round;
                        return;
                    }
                    if (currentThreadName().rfind("JobsPool #", 0) != 0)
                        note(k, round, "the pool chunk ran off the workers");
                    started[k] = round;
                    await(k, round, "callers done", [&] { return bothCallersDone(round); });
                    // Time for both callers to fall asleep in their waits.
                    std::this_thread::sleep_for(milliseconds(10));
                    if (k == 1) {
                        await(k, round, "end of loop 0's chunk",
                              [&] { return ended[0].load() >= round; });
                        std::this_thread::sleep_for(milliseconds(20));
                    }
                    ended[k] = round;
                },
                1, 2);
            if (ended[k].load() < round)
                note(k, round, "returned before its pool chunk ended");
            returned[k] = round;
        }
        ++loopsFinished;
    };

    std::thread loops[2] = {std::thread(loop, 0), std::thread(loop, 1)};
    for (int round = 1; round <= kRounds && !abandon.load(); ++round) {
        go = round;
        const auto deadline = Clock::now() + kBound;
        while (returned[0].load() < round || returned[1].load() < round) {
            if (Clock::now() > deadline) {
                auto state = [&](int k) {
                    return returned[k].load() >= round ? "returned" : "stuck";
                };
                ADD_FAILURE() << "round " << round << ": loop 0 " << state(0) << ", loop 1 "
                              << state(1);
                abandon = true;
                break;
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
    if (abandon.load()) {
        // A loop that not even a stopped pool lets go cannot be joined, and a reset waits
        // for it for ever: end the process with a word rather than hang.
        std::promise<void> freed;
        std::thread watchdog([done = freed.get_future(), kBound]() mutable {
            if (done.wait_for(2 * kBound) != std::future_status::ready) {
                std::fprintf(stderr, "a loop stays stuck even after its pool stopped\n");
                std::abort();
            }
        });
        while (loopsFinished.load() < 2) {
            // Only once no chunk runs any more, so that every sleeping caller's group is done
            // and the stop's wake-up lets it return.
            if (started[0].load() == ended[0].load() && started[1].load() == ended[1].load()) {
                std::this_thread::sleep_for(milliseconds(50));
                resetJobsPoolForTesting();
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        freed.set_value();
        watchdog.join();
    }
    for (std::thread &t : loops)
        t.join();
    // A loop that returned early leaves its chunk running on this test's state.
    for (int k = 0; k < 2; ++k)
        await(k, kRounds, "end of the last chunk",
              [&] { return ended[k].load() == started[k].load(); });
    for (const std::string &n : notes)
        ADD_FAILURE() << n;
}

// More loops, one after another, than the pool has group records: every record serves a
// second loop, after one whose chunk threw, and must come back free and clean. A record
// that stayed taken would leave the next loop searching the table for ever, so the loops
// run on a thread of their own under a bound.
TEST_F(PoolTest, JobsPoolGroupsEveryRecordServesAgainAfterAThrow)
{
    constexpr int kLoops = JobsPool::kGroups + 64;
    std::atomic<int> done{0};
    std::atomic<int> wrong{0};
    std::promise<void> finished;
    std::thread loops([&] {
        for (int i = 0; i < kLoops; ++i) {
            const bool firstPass = i < JobsPool::kGroups;
            try {
                parallelFor(
                    0, 2,
                    [&](unsigned lo, unsigned) {
                        if (lo == 0 && firstPass)
                            throw std::runtime_error("first pass");
                    },
                    1, 2);
                if (firstPass)
                    ++wrong;
            } catch (const std::runtime_error &) {
                if (!firstPass)
                    ++wrong;
            }
            ++done;
        }
        finished.set_value();
    });
    // The loops take about a second under a sanitizer; the bound is many times that.
    if (finished.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "parallelFor stuck after %d loops\n", done.load());
        std::abort();
    }
    loops.join();
    EXPECT_EQ(wrong.load(), 0) << "of " << kLoops;
}

} // namespace
} // namespace Kesto::test
