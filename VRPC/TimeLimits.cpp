/*
 * Keeps one process-wide set of limits under a mutex and returns copies, so changes affect only
 * later calls.
 */
#include "VRPC/TimeLimits.h"

#include <mutex>

namespace Kesto::VRPC {

namespace {
std::mutex limitsMutex;
TimeLimits limits;
} // namespace

TimeLimits time_limits()
{
    std::lock_guard lock(limitsMutex);
    return limits;
}

void set_time_limits_for_testing(const TimeLimits& newLimits)
{
    std::lock_guard lock(limitsMutex);
    limits = newLimits;
}

} // namespace Kesto::VRPC
