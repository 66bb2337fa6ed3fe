/*
 * Returns Qt's ideal thread count unless a process-wide atomic override is positive.
 */
#include "imaging/effect/EffectThreads.h"

#include <QThread>

#include <atomic>

namespace Kesto {

namespace {
std::atomic<int> s_threadOverride {0};
}

int effectThreadCount()
{
    const int forced = s_threadOverride.load(std::memory_order_relaxed);
    if (forced > 0)
        return forced;
    const int ideal = QThread::idealThreadCount();
    // The result is at least 1, even if Qt reports no usable count.
    return ideal > 0 ? ideal : 1;
}

void setEffectThreadCountForTesting(int n)
{
    // A negative n also restores the automatic count.
    s_threadOverride.store(n > 0 ? n : 0, std::memory_order_relaxed);
}

} // namespace Kesto
