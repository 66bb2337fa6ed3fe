#include "server/paramdefs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Kesto;

namespace {

constexpr int32_t kIds = 46;

bool operator==(const ParamRange& a, const ParamRange& b)
{
    return a.intMin == b.intMin && a.intMax == b.intMax && a.floatMin == b.floatMin
        && a.floatMax == b.floatMax && a.def == b.def;
}

// Its own program, so that these threads make the process's first call.
TEST(ParamRangeThreadsTest, FirstCallFromEightThreads)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::vector<ParamRange>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            for (int32_t id = 0; id < kIds; ++id)
                seen[size_t(i)].push_back(paramRange(id));
        });
    }
    while (ready.load() < kThreads)
        std::this_thread::yield();
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    for (int i = 0; i < kThreads; ++i) {
        for (int32_t id = 0; id < kIds; ++id)
            EXPECT_TRUE(seen[size_t(i)][size_t(id)] == paramRange(id)) << "thread " << i << " id " << id;
    }
    EXPECT_EQ(paramRange(37).def, -45.0f);
    EXPECT_EQ(paramRange(41).def, 15.0f);
}

} // namespace
