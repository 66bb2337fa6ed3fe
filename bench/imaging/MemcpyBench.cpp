/*
 * Times one memcpy of kBytes1080p bytes per iteration, the figure that the storage cases are
 * divided by.
 */
#include <benchmark/benchmark.h>

#include "BenchBuffers.h"

namespace Kesto::bench {
namespace {

// The baseline of every storage benchmark.
void BM_Memcpy_1080p(benchmark::State &state)
{
    auto src = touchedBuffer(kBytes1080p);
    auto dst = touchedBuffer(kBytes1080p, 0);
    for (auto _ : state) {
        std::memcpy(dst.get(), src.get(), kBytes1080p);
        // Forces pending writes to count as observed, so the compiler cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes1080p));
}
BENCHMARK(BM_Memcpy_1080p)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Kesto::bench
