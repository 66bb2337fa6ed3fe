/*
 * Lets eight threads read the ranges of ids 0 to 45 together and compares each result with a later
 * read on the main thread.
 */
#include "server/paramdefs.h"

#include "StartTogether.h"

#include <gtest/gtest.h>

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
    // Sized before the threads start; each thread then appends only to its own vector, so no lock
    // is needed.
    std::vector<std::vector<ParamRange>> seen(kThreads);
    Kesto::Testing::startTogether(kThreads, [&](int i) {
        for (int32_t id = 0; id < kIds; ++id)
            seen[size_t(i)].push_back(paramRange(id));
    });

    for (int i = 0; i < kThreads; ++i) {
        for (int32_t id = 0; id < kIds; ++id)
            EXPECT_TRUE(seen[size_t(i)][size_t(id)] == paramRange(id))
                << "thread " << i << " id " << id;
    }
    // Fixed defaults also catch threads that agree on wrong values.
    EXPECT_EQ(paramRange(37).def, -45.0f);
    EXPECT_EQ(paramRange(41).def, 15.0f);
}

} // namespace
