// Speed of the box-pass Gaussian, the extended-box engine and the glow on 1080p float
// channels, each set beside a plain memcpy of one channel measured in the same run.
//
// `x_memcpy` is a row's time over BM_MemcpyChannel's. Judged: the box-pass Gaussian on all
// threads takes at most 8 memcpys at every sigma, and all threads make it at least 2.5 times
// as fast as one (`scaling`, on an 8-core machine).

#include "imaging/effect/BoxBlur.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/GaussianBlur.h"
#include "imaging/effect/MotionBlur.h"
#include "imaging/effect/WorkArea.h"
#include "bench/runner/BenchRunner.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;

std::vector<float> randomChannel()
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    std::vector<float> v(kPixels);
    for (float &x : v)
        x = d(rng);
    return v;
}

// The glow logs one line per call; keep the benchmark output readable.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

void BM_MemcpyChannel(benchmark::State &state)
{
    std::vector<float> a = randomChannel(), b(kPixels);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), kPixels * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations())
                            * std::int64_t(kPixels * sizeof(float)));
}
BENCHMARK(BM_MemcpyChannel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BoxGauss(benchmark::State &state)
{
    const float sigma = float(state.range(0));
    Kesto::setEffectThreadCountForTesting(int(state.range(1)));
    const std::vector<float> src = randomChannel();
    std::vector<float> dst(kPixels), temp(kPixels);
    for (auto _ : state) {
        Kesto::boxGauss2D(src.data(), dst.data(), temp.data(), kWidth, kHeight, sigma);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = Kesto::effectThreadCount();
    Kesto::setEffectThreadCountForTesting(0);
}
BENCHMARK(BM_BoxGauss)
    ->ArgNames({"sigma", "nthreads"})
    ->ArgsProduct({{2, 10, 30, 100}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GaussianBlurFloat(benchmark::State &state)
{
    const float sigma = float(state.range(0));
    const std::vector<float> src = randomChannel();
    std::vector<float> dst(kPixels), temp(kPixels);
    Kesto::BlurWorkspace ws;
    const Kesto::BlurRect rect {0, 0, kWidth, kHeight};
    ws.init(kWidth, kHeight, rect);
    const std::uint8_t on = 1;
    for (auto _ : state) {
        Kesto::gaussianBlurFloat(src.data(), kWidth, dst.data(), kWidth, 1, &on, sigma, sigma,
                                 temp.data(), ws, rect, kWidth, kHeight, nullptr, false, -1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GaussianBlurFloat)
    ->ArgName("sigma")
    ->Arg(2)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One call at the default glow-1 length of a 1080p frame; a frame costs six of these.
void BM_MotionBlur1080p(benchmark::State &state)
{
    const QtMessageHandler old = qInstallMessageHandler(quiet);
    Kesto::setEffectThreadCountForTesting(int(state.range(0)));
    const std::vector<float> src = randomChannel();
    std::vector<float> out(kPixels);
    Kesto::WorkArea wa;
    wa.sizeFor(kWidth, kHeight);
    const float diag = std::sqrt(float(kWidth * kWidth + kHeight * kHeight));
    const float g1 = 5.0f / 100.0f * diag / 10.0f;
    for (auto _ : state) {
        Kesto::MotionBlur(wa, kWidth, kHeight, src, out, false, g1);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = Kesto::effectThreadCount();
    Kesto::setEffectThreadCountForTesting(0);
    qInstallMessageHandler(old);
}
BENCHMARK(BM_MotionBlur1080p)
    ->ArgName("nthreads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    using Kesto::Bench::Bound;
    using Kesto::Bench::Clock;
    using Kesto::Bench::JudgedRatio;
    using Kesto::Bench::Statistic;
    std::vector<JudgedRatio> ratios;
    for (const char *sigma : {"2", "10", "30", "100"}) {
        const std::string boxGauss = std::string("BM_BoxGauss/sigma:") + sigma;
        ratios.push_back({boxGauss + "/nthreads:1", "BM_MemcpyChannel", "x_memcpy", std::nullopt});
        ratios.push_back({boxGauss + "/nthreads:0", "BM_MemcpyChannel", "x_memcpy", 8.0});
        ratios.push_back({boxGauss + "/nthreads:1", boxGauss + "/nthreads:0", "scaling", 2.5,
                          Statistic::Mean, Clock::Real, Bound::AtLeast});
        ratios.push_back({std::string("BM_GaussianBlurFloat/sigma:") + sigma, "BM_MemcpyChannel",
                          "x_memcpy", std::nullopt});
    }
    return Kesto::Bench::runBenchmarks(argc, argv, ratios);
}
