/*
 * Lets tests check which job pool threads are alive by reading thread names from /proc, so it
 * works only on Linux. A test compares the sorted names found there with a generated list of
 * expected ones. The fixture resets the thread override, the start-failure hook, the hardware
 * count and the pool around each test, because all four outlive a single test.
 */
#pragma once

#include <pthread.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>
#include <algorithm>

#include <gtest/gtest.h>

#include "imaging/kernel/HardwareThreads.h"
#include "imaging/kernel/JobsPool.h"
#include "imaging/kernel/ParallelFor.h"

namespace Kesto::test {

// Names of this process's threads that belong to a job pool, sorted.
inline std::vector<std::string> poolThreadNames()
{
    std::vector<std::string> names;
    DIR *dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return names;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        // A prefix test. A thread that ended after readdir leaves the name empty and is skipped
        // here.
        if (name.rfind("JobsPool #", 0) == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::string> expectedPoolNames(int count)
{
    std::vector<std::string> names;
    // Zero padding makes text order match numeric order up to 99, as the sorted list needs.
    for (int i = 0; i < count; ++i)
        names.push_back(std::string("JobsPool #") + (i < 10 ? "0" : "") + std::to_string(i));
    return names;
}

inline std::string currentThreadName()
{
    // Linux limits thread names to 16 bytes, terminator included.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Every test starts from a machine with 8 hardware threads, no override and no pool,
// and leaves no pool behind.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("KESTO_OVERRIDE_THREADS");
        failWorkerStartForTesting(-1);
        setHardwareThreadsForTesting(8);
        resetJobsPoolForTesting();
    }
    void TearDown() override
    {
        failWorkerStartForTesting(-1);
        resetJobsPoolForTesting();
        unsetenv("KESTO_OVERRIDE_THREADS");
    }
};

} // namespace Kesto::test
