// The render handler's own part against the effect alone, on the same 1920 x 1080 frame with
// the "Kesto Default" values: what the handler adds (validation, parameter parsing, the record,
// the zeroed reply) should stay in the noise of the filter itself, so the handler may take at
// most 1.05 times the effect alone (`handler_over_filter`).

#include "RenderTestSupport.h"

#include "server/presets/presets.h"
#include "server/renderer.h"

#include "VRPC/Thunk.h"
#include "bench/runner/BenchRunner.h"

#include <benchmark/benchmark.h>

using namespace Kesto;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void BM_RenderReply1080p(benchmark::State& state)
{
    const VRPC::Payload request
        = Testing::renderRequest(kWidth, kHeight, VRPC::serialize(Testing::defaultValues()));
    for (auto _ : state) {
        VRPC::Payload reply = renderReply(request.data(), request.size());
        benchmark::DoNotOptimize(reply.data());
    }
}

void BM_ApplyFilter1080p(benchmark::State& state)
{
    const std::vector<uint8_t> frame = Testing::testFrame(kWidth, kHeight, kWidth * 4);
    std::vector<uint8_t> out(frame.size());
    FilterParams params = presetToParams(builtinPresets().front());
    clampToRanges(params);
    for (auto _ : state) {
        benchmark::DoNotOptimize(applyFilter(kWidth, kHeight, frame.data(),
                                             kWidth * 4, out.data(), kWidth * 4, params));
        benchmark::ClobberMemory();
    }
}

// Side by side in one run, so both see the same machine; the effect first, so that the ratio
// lands on the handler's row.
BENCHMARK(BM_ApplyFilter1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderReply1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return Kesto::Bench::runBenchmarks(
        argc, argv, {{"BM_RenderReply1080p", "BM_ApplyFilter1080p", "handler_over_filter", 1.05}});
}
