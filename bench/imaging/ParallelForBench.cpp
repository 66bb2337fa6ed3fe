#include <benchmark/benchmark.h>

#include <functional>

#include "imaging/kernel/HardwareThreads.h"
#include "imaging/kernel/ParallelFor.h"

namespace Kesto::bench {
namespace {

const std::function<void(unsigned, unsigned)> &emptyBody()
{
    static const std::function<void(unsigned, unsigned)> body = [](unsigned lo, unsigned hi) {
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    };
    return body;
}

// One hand-over to a worker and back: the fixed cost of a split loop.
void BM_ParallelForSplit2(benchmark::State &state)
{
    const auto &body = emptyBody();
    for (auto _ : state)
        parallelFor(0, 2, body, 1, 2);
}
BENCHMARK(BM_ParallelForSplit2)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ParallelForSplitHw(benchmark::State &state)
{
    const auto &body = emptyBody();
    const unsigned hw = hardwareThreads();
    for (auto _ : state)
        parallelFor(0, hw, body, 1, 0);
    state.counters["hw"] = hw;
}
BENCHMARK(BM_ParallelForSplitHw)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A range that is not worth splitting must cost no more than a call.
void BM_ParallelForUnsplit(benchmark::State &state)
{
    const auto &body = emptyBody();
    for (auto _ : state)
        parallelFor(0, 1, body, 1, 0);
}
BENCHMARK(BM_ParallelForUnsplit)->UseRealTime();

} // namespace
} // namespace Kesto::bench
