#pragma once

// Which build of the effect's vector kernels runs on this processor.
//
// A kernel family writes each kernel once, as an always-inline body that does the same IEEE
// operations in every build (no FMA), compiles that body once per instruction set with the
// target attribute, and gathers the builds into one table per set. The algorithms fetch the
// family's table once per call through kernelsFor() and never ask the processor themselves,
// so the choice of vector width sits in one place and the bodies read as the algorithm.

namespace Kesto {

enum class KernelIsa {
    Baseline, // SSE2, which every x86-64 processor has
    Avx,
    Avx2,
};

// The widest set the processor runs (from DataStorage::cpuFeatures(), decided at first use),
// or the baseline while a test forces it.
KernelIsa kernelIsa();

// The table of a kernel family for kernelIsa(). A family without builds for a set passes
// the table of the next narrower one.
template <class Kernels>
const Kernels &kernelsFor(const Kernels &baseline, const Kernels &avx, const Kernels &avx2)
{
    switch (kernelIsa()) {
    case KernelIsa::Avx2:
        return avx2;
    case KernelIsa::Avx:
        return avx;
    case KernelIsa::Baseline:
        break;
    }
    return baseline;
}

namespace detail {
// kernelIsa() is at least AVX, and at least AVX2.
bool avxKernelsEnabled();
bool avx2KernelsEnabled();
} // namespace detail

// Test seam: only tests call it. Makes every kernel family take its baseline build even
// where the processor has AVX.
void setForceBaselineBoxPassesForTesting(bool force);

} // namespace Kesto
