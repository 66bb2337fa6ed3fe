#include "imaging/kernel/HardwareThreads.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace Kesto {

namespace {

unsigned clampReported(unsigned reported)
{
    return std::clamp(reported, 1u, kMaxPoolThreads);
}

// 0 means "not replaced"; a replaced value is stored already clamped, so never 0.
std::atomic<unsigned> replacedCount{0};

} // namespace

unsigned hardwareThreads()
{
    const unsigned replaced = replacedCount.load(std::memory_order_relaxed);
    if (replaced != 0)
        return replaced;
    static const unsigned probed = clampReported(std::thread::hardware_concurrency());
    return probed;
}

void setHardwareThreadsForTesting(unsigned reported)
{
    replacedCount.store(clampReported(reported), std::memory_order_relaxed);
}

} // namespace Kesto
