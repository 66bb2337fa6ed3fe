// Report-only speeds of the guided filter (the box means of sharpen and fine detail) and the
// per-pixel hue shifts on 1920 x 1080 frames.

#include "imaging/effect/ColorSteps.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/Sharpen.h"
#include "imaging/effect/WorkArea.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace Kesto;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;

std::vector<float> randomChannel(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    std::vector<float> v(kPixels);
    for (float &x : v)
        x = d(rng);
    return v;
}

// One guided filter of three channels sharing a guide, as sharpen and fine detail run it:
// the guide's statistics once, then each channel. Argument: box radius; second: threads
// (0 = the machine's).
void BM_GuidedFilter1080p(benchmark::State &state)
{
    setEffectThreadCountForTesting(int(state.range(1)));
    const int radius = int(state.range(0));
    const std::vector<float> guide = randomChannel(1);
    const std::vector<float> channel = randomChannel(2);
    WorkArea wa;
    wa.sizeFor(kWidth, kHeight);
    for (auto _ : state) {
        guidedFilterPrepare(wa, kWidth, kHeight, guide.data(), radius, 0.01f);
        for (int c = 0; c < 3; ++c) {
            std::copy(channel.begin(), channel.end(), wa.bufferTemp.begin());
            guidedFilterChannel(wa, kWidth, kHeight, radius);
        }
        benchmark::DoNotOptimize(wa.bufferTemp.data());
    }
    setEffectThreadCountForTesting(0);
}
BENCHMARK(BM_GuidedFilter1080p)
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({22, 0})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_HueShift1080p(benchmark::State &state)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(0, 255);
    std::vector<std::uint8_t> r(kPixels), g(kPixels), b(kPixels);
    for (std::size_t i = 0; i < kPixels; ++i) {
        r[i] = std::uint8_t(d(rng));
        g[i] = std::uint8_t(d(rng));
        b[i] = std::uint8_t(d(rng));
    }
    for (auto _ : state) {
        std::vector<std::uint8_t> rr = r, gg = g, bb = b;
        hueShiftSpan(rr.data(), gg.data(), bb.data(), int(kPixels), 30.0f, -40.0f, 15.0f);
        benchmark::DoNotOptimize(rr.data());
    }
}
BENCHMARK(BM_HueShift1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
