#include "imaging/datastorage/CpuFeatures.h"

#include <cpuid.h>

namespace Kesto::DataStorage {

namespace {

int probeSimdLevel()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0 || eax < 1)
        return 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return 0;
    const unsigned fpu = 1u << 0; // <cpuid.h> names no FPU bit
    const unsigned needed = fpu | bit_CMOV | bit_MMX | bit_FXSAVE | bit_SSE | bit_SSE2;
    return (edx & needed) == needed ? 1 : 0;
}

} // namespace

int cpuSupportsSimdLevel()
{
    static const int level = probeSimdLevel();
    return level;
}

} // namespace Kesto::DataStorage
