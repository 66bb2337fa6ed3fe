#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/RangeTasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace Kesto;

namespace {

struct ThreadOverride
{
    explicit ThreadOverride(int n) { setEffectThreadCountForTesting(n); }
    ~ThreadOverride() { setEffectThreadCountForTesting(0); }
    ThreadOverride(const ThreadOverride &) = delete;
    ThreadOverride &operator=(const ThreadOverride &) = delete;
};

struct RangeCase
{
    int threads;
    int count;
    int minChunk;
};

// Every item is handed out exactly once, in ranges of at least minChunk items (the last may
// be shorter), and a range that is not split runs on the calling thread.
TEST(RangeTasksTest, CoversEveryItemOnce)
{
    const RangeCase cases[] = {{1, 1000, 1},  {2, 1000, 1},    {3, 1001, 7},   {8, 5, 1},
                               {8, 1, 1},     {8, 64, 64},     {8, 65, 64},    {8, 100000, 16},
                               {3, 0, 1},     {8, -4, 1},      {8, 10, 0},     {300, 5000, 1}};
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.threads << " threads, " << c.count << " items, chunk " << c.minChunk);
        const ThreadOverride threads(c.threads);
        std::vector<std::atomic<int>> seen(std::size_t(std::max(c.count, 0)));
        std::mutex mutex;
        std::vector<std::pair<int, int>> ranges;
        const std::thread::id caller = std::this_thread::get_id();
        bool onCaller = false;
        runRangeTasks(c.count, c.minChunk, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                seen[std::size_t(i)].fetch_add(1);
            std::lock_guard<std::mutex> lock(mutex);
            ranges.emplace_back(begin, end);
            onCaller = onCaller || std::this_thread::get_id() == caller;
        });
        for (std::size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i].load(), 1) << "item " << i;
        if (c.count <= 0) {
            EXPECT_TRUE(ranges.empty());
            continue;
        }
        std::sort(ranges.begin(), ranges.end());
        for (std::size_t k = 0; k + 1 < ranges.size(); ++k)
            EXPECT_GE(ranges[k].second - ranges[k].first, std::max(c.minChunk, 1));
        if (c.threads < 2 || c.count <= std::max(c.minChunk, 1)) {
            ASSERT_EQ(ranges.size(), 1u);
            EXPECT_TRUE(onCaller);
        }
    }
}

// Each slot runs once, also beyond the slots that are kept ready, and also when a slot
// itself splits work over the pool; what the slots wrote is there when the call returns.
TEST(RangeTasksTest, RunsEverySlotOnce)
{
    for (int workers : {0, 1, 2, 8, 256, 257, 600}) {
        SCOPED_TRACE(workers);
        std::vector<int> runs(std::size_t(workers), 0);
        std::vector<int> nested(std::size_t(workers), 0);
        runSlots(workers, [&](int slot) {
            ++runs[std::size_t(slot)];
            runRangeTasks(40, 1, [&, slot](int begin, int end) {
                static std::mutex mutex;
                std::lock_guard<std::mutex> lock(mutex);
                nested[std::size_t(slot)] += end - begin;
            });
        });
        EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), workers);
        EXPECT_EQ(std::count(nested.begin(), nested.end(), 40), workers);
    }
}

} // namespace
