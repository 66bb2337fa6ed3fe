#include "imaging/datastorage/CpuFeatures.h"

#include <cpuid.h>

namespace Kesto::DataStorage {

namespace {

// The register state the operating system saves (XCR0); only valid when OSXSAVE is set.
unsigned long long enabledState()
{
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<unsigned long long>(hi) << 32) | lo;
}

CpuFeatures probe()
{
    CpuFeatures f;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0 || eax < 1)
        return f;
    const unsigned maxLeaf = eax;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return f;
    f.sse = (edx & (1u << 25)) != 0;
    const unsigned fpu = 1u << 0; // <cpuid.h> names no FPU bit
    const unsigned needed = fpu | bit_CMOV | bit_MMX | bit_FXSAVE | bit_SSE | bit_SSE2;
    f.simd = (edx & needed) == needed;
    // The XMM and YMM state (bits 1 and 2) must both be saved by the operating system.
    const bool ymmState = (ecx & bit_OSXSAVE) != 0 && (enabledState() & 6u) == 6u;
    f.avx = (ecx & bit_AVX) != 0 && ymmState;
    if (f.avx && maxLeaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        f.avx2 = (ebx & bit_AVX2) != 0;
    }
    return f;
}

} // namespace

const CpuFeatures &cpuFeatures()
{
    static const CpuFeatures features = probe();
    return features;
}

int cpuSupportsSimdLevel()
{
    return cpuFeatures().simd ? 1 : 0;
}

} // namespace Kesto::DataStorage
