/*
 * Caches the processor's widest vector set once and answers queries from it, with an atomic flag
 * that overrides the answer.
 */
#include "imaging/effect/KernelIsa.h"

#include "imaging/datastorage/CpuFeatures.h"

#include <atomic>

namespace Kesto {

namespace {

std::atomic<bool> s_forceBaseline {false};

KernelIsa widestSupported()
{
    const DataStorage::CpuFeatures &f = DataStorage::cpuFeatures();
    if (f.avx2)
        return KernelIsa::Avx2;
    return f.avx ? KernelIsa::Avx : KernelIsa::Baseline;
}

} // namespace

KernelIsa kernelIsa()
{
    static const KernelIsa supported = widestSupported();
    // Read on every call, so a change of the flag shows despite the cached set; it publishes no
    // other data, hence relaxed.
    return s_forceBaseline.load(std::memory_order_relaxed) ? KernelIsa::Baseline : supported;
}

namespace detail {
bool avxKernelsEnabled()
{
    // Also true for Avx2.
    return kernelIsa() != KernelIsa::Baseline;
}

bool avx2KernelsEnabled()
{
    return kernelIsa() == KernelIsa::Avx2;
}
} // namespace detail

void setForceBaselineBoxPassesForTesting(bool force)
{
    s_forceBaseline.store(force, std::memory_order_relaxed);
}

} // namespace Kesto
