// Speed of the box-pass Gaussian, the extended-box engine and the glow on 1080p float
// channels, each set beside a plain memcpy of one channel measured in the same run.

#include "imaging/effect/BoxBlur.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/GaussianBlur.h"
#include "imaging/effect/MotionBlur.h"
#include "imaging/effect/WorkArea.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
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

// Seconds for one memcpy of a channel: the median of a few runs, measured once.
double memcpySeconds()
{
    static const double seconds = [] {
        std::vector<float> a = randomChannel(), b(kPixels);
        std::vector<double> runs;
        for (int i = 0; i < 31; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            std::memcpy(b.data(), a.data(), kPixels * sizeof(float));
            benchmark::ClobberMemory();
            runs.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        std::nth_element(runs.begin(), runs.begin() + 15, runs.end());
        return runs[15];
    }();
    return seconds;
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
    const double reference = memcpySeconds();
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Kesto::boxGauss2D(src.data(), dst.data(), temp.data(), kWidth, kHeight, sigma);
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_memcpy"] = total / double(state.iterations()) / reference;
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
    const double reference = memcpySeconds();
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Kesto::gaussianBlurFloat(src.data(), kWidth, dst.data(), kWidth, 1, &on, sigma, sigma,
                                 temp.data(), ws, rect, kWidth, kHeight, nullptr, false, -1);
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_memcpy"] = total / double(state.iterations()) / reference;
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
