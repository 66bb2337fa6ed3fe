#pragma once

namespace Kesto::DataStorage {

// What the processor offers the vector kernels, probed once per process with CPUID. This
// is the one place that asks; the kernels choose their builds from it.
struct CpuFeatures
{
    bool sse = false;  // CPUID leaf 1, EDX bit 25
    bool simd = false; // FPU, CMOV, MMX, FXSR, SSE and SSE2: the conversion kernels' set
    bool avx = false;  // AVX with the YMM state enabled by the operating system
    bool avx2 = false; // AVX2 on top of that
};

const CpuFeatures &cpuFeatures();

// 1 when the processor has everything the vector conversion kernels use (FPU, CMOV,
// MMX, FXSR, SSE, SSE2), else 0. Probed once per process.
int cpuSupportsSimdLevel();

} // namespace Kesto::DataStorage
