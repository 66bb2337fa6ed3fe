// Whole-frame renders of the effect on the 1920 x 1080 synthetic test frame, and the
// stages where the time goes. Every row is wall-clock time per frame, except the overlapping
// renders' rows: four frames at once.
//
// Judged: all threads make a frame at least 6 times as fast as one (`scaling`, on an 8-core
// machine), a fresh process's first frame takes at most 1.5 times a warm one (`over_warm`),
// and four overlapping renders take at most 1.05 times what they take with four areas kept
// warm for good (`over_four_warm`).

#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/FilterCoreDetail.h"
#include "imaging/effect/IdlePool.h"
#include "imaging/effect/MotionBlur.h"
#include "imaging/effect/Sharpen.h"
#include "imaging/effect/WorkArea.h"
#include "imaging/effect/applyFilter.h"
#include "reference/EffectRecords.h"
#include "reference/SyntheticFrame.h"
#include "bench/runner/BenchRunner.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace Kesto;
using Kesto::Reference::strongRecord;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The effect logs every frame; the benchmark measures the effect, not the console.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

const Reference::Frame8 &frame()
{
    static const Reference::Frame8 f = Reference::syntheticFrame(kWidth, kHeight);
    return f;
}

Reference::Frame8 render(const FilterParams &p)
{
    const Reference::Frame8 &src = frame();
    Reference::Frame8 out = Reference::flatFrame(kWidth, kHeight, 0, 0, 0, 0);
    applyFilter(kWidth, kHeight, src.data(), src.rowBytes, out.data(), out.rowBytes, p);
    return out;
}

// 1 when one thread and all threads give byte-identical frames; computed once.
double identical()
{
    static const double value = [] {
        setEffectThreadCountForTesting(1);
        const Reference::Frame8 one = render(FilterParams());
        setEffectThreadCountForTesting(0);
        const Reference::Frame8 all = render(FilterParams());
        return one.bytes == all.bytes ? 1.0 : 0.0;
    }();
    return value;
}

void BM_RenderDefault(benchmark::State &state)
{
    qInstallMessageHandler(quiet);
    const int threads = int(state.range(0));
    const double same = identical();
    setEffectThreadCountForTesting(threads);
    const Reference::Frame8 &src = frame();
    Reference::Frame8 out = Reference::flatFrame(kWidth, kHeight, 0, 0, 0, 0);
    const FilterParams p;
    applyFilter(kWidth, kHeight, src.data(), src.rowBytes, out.data(), out.rowBytes, p); // warm
    for (auto _ : state) {
        applyFilter(kWidth, kHeight, src.data(), src.rowBytes, out.data(), out.rowBytes, p);
        benchmark::DoNotOptimize(out.bytes.data());
    }
    setEffectThreadCountForTesting(0);
    state.counters["identical"] = same;
}
BENCHMARK(BM_RenderDefault)
    ->ArgName("nthreads")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The floor under every frame: one copy of a 1920 x 1080 frame of 8-bit RGBA, which the
// render reads once and writes once.
void BM_Memcpy1080p(benchmark::State &state)
{
    const Reference::Frame8 &src = frame();
    Reference::Frame8 out = Reference::flatFrame(kWidth, kHeight, 0, 0, 0, 0);
    for (auto _ : state) {
        std::memcpy(out.bytes.data(), src.bytes.data(), src.bytes.size());
        benchmark::DoNotOptimize(out.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(src.bytes.size()));
}
BENCHMARK(BM_Memcpy1080p)->UseRealTime()->Unit(benchmark::kMillisecond);

// Peak resident memory of this process so far, in MB (0 where /proc is not there).
double peakResidentMB()
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0.0;
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

// A 3840 x 2160 frame with the default record. VmHWM is the process's peak: run the row
// alone (--benchmark_filter=4K) to see what a 4K render needs, source and result frames
// included.
void BM_RenderDefault4K(benchmark::State &state)
{
    qInstallMessageHandler(quiet);
    static const Reference::Frame8 src = Reference::syntheticFrame(3840, 2160);
    Reference::Frame8 out = Reference::flatFrame(3840, 2160, 0, 0, 0, 0);
    const FilterParams p;
    applyFilter(3840, 2160, src.data(), src.rowBytes, out.data(), out.rowBytes, p); // warm
    for (auto _ : state)
        applyFilter(3840, 2160, src.data(), src.rowBytes, out.data(), out.rowBytes, p);
    state.counters["VmHWM_MB"] = peakResidentMB();
}
BENCHMARK(BM_RenderDefault4K)->UseRealTime()->Unit(benchmark::kMillisecond);

// The 4K frame with the work-area and planar-frame pools emptied before each, as a fresh
// process's first.
void BM_RenderDefault4KCold(benchmark::State &state)
{
    qInstallMessageHandler(quiet);
    static const Reference::Frame8 src = Reference::syntheticFrame(3840, 2160);
    Reference::Frame8 out = Reference::flatFrame(3840, 2160, 0, 0, 0, 0);
    const FilterParams p;
    for (auto _ : state) {
        state.PauseTiming();
        clearWorkAreaPoolForTesting();
        FilterCoreDetail::clearPlanarFramePool();
        state.ResumeTiming();
        applyFilter(3840, 2160, src.data(), src.rowBytes, out.data(), out.rowBytes, p);
    }
}
BENCHMARK(BM_RenderDefault4KCold)->UseRealTime()->Unit(benchmark::kMillisecond);

// Every frame as a fresh process's first: the work-area and planar-frame pools are
// emptied before each, so the frame allocates and faults in all of its work memory.
void BM_RenderDefaultCold(benchmark::State &state)
{
    qInstallMessageHandler(quiet);
    const Reference::Frame8 &src = frame();
    Reference::Frame8 out = Reference::flatFrame(kWidth, kHeight, 0, 0, 0, 0);
    const FilterParams p;
    for (auto _ : state) {
        state.PauseTiming();
        clearWorkAreaPoolForTesting();
        FilterCoreDetail::clearPlanarFramePool();
        state.ResumeTiming();
        applyFilter(kWidth, kHeight, src.data(), src.rowBytes, out.data(), out.rowBytes, p);
    }
}
BENCHMARK(BM_RenderDefaultCold)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each render on a new thread, as the render server runs them.
void BM_RenderDefaultFreshThread(benchmark::State &state)
{
    qInstallMessageHandler(quiet);
    const Reference::Frame8 &src = frame();
    Reference::Frame8 out = Reference::flatFrame(kWidth, kHeight, 0, 0, 0, 0);
    for (auto _ : state) {
        std::thread t([&] {
            applyFilter(kWidth, kHeight, src.data(), src.rowBytes, out.data(), out.rowBytes,
                        FilterParams());
        });
        t.join();
    }
}
BENCHMARK(BM_RenderDefaultFreshThread)->UseRealTime()->Unit(benchmark::kMillisecond);

// Four renders at once, each on a thread of its own as the render server runs them: what a
// host that renders several frames together (a multi-threaded host, melt with a negative
// real_time) asks of the pools. The pools' own rule against pools that keep four areas and
// frames warm for good: the overlapping renders must find their memory warm.
constexpr int kOverlapping = 4;

struct ProcessCpu
{
    double userMs;
    double sysMs;
    double total() const { return userMs + sysMs; }
};

ProcessCpu processCpu()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

void overlappingRenders(benchmark::State &state)
{
    qInstallMessageHandler(quiet);
    const Reference::Frame8 &src = frame();
    std::vector<Reference::Frame8> outs(kOverlapping, Reference::flatFrame(kWidth, kHeight, 0, 0, 0, 0));
    const FilterParams p;
    auto row = [&] {
        std::atomic<int> ready {0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kOverlapping; ++t)
            threads.emplace_back([&, t] {
                // All four start before any leases: the leases overlap as a host's do.
                ready.fetch_add(1);
                while (ready.load() < kOverlapping)
                    std::this_thread::yield();
                Reference::Frame8 &out = outs[std::size_t(t)];
                applyFilter(kWidth, kHeight, src.data(), src.rowBytes, out.data(), out.rowBytes, p);
            });
        for (std::thread &thread : threads)
            thread.join();
    };
    clearWorkAreaPoolForTesting();
    FilterCoreDetail::clearPlanarFramePool();
    row(); // warm
    const ProcessCpu before = processCpu();
    for (auto _ : state)
        row();
    const ProcessCpu after = processCpu();
    const double renders = double(state.iterations()) * kOverlapping;
    state.SetItemsProcessed(std::int64_t(renders));
    // The process's CPU time per render, and the kernel's share of it: building an area
    // shows there as page faults and frees, whatever else the machine runs.
    state.counters["cpu_ms_per_render"] = (after.total() - before.total()) / renders;
    state.counters["sys_ms_per_render"] = (after.sysMs - before.sysMs) / renders;
}

void BM_OverlappingRendersFourWarm(benchmark::State &state)
{
    setIdlePoolRuleForTesting(kOverlapping, kIdleObjectAge);
    overlappingRenders(state);
    setIdlePoolRuleForTesting(kWarmIdleObjects, kIdleObjectAge);
}
BENCHMARK(BM_OverlappingRendersFourWarm)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OverlappingRenders(benchmark::State &state)
{
    overlappingRenders(state);
}
BENCHMARK(BM_OverlappingRenders)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RenderAllSteps(benchmark::State &state)
{
    qInstallMessageHandler(quiet);
    setEffectThreadCountForTesting(int(state.range(0)));
    const Reference::Frame8 &src = frame();
    Reference::Frame8 out = Reference::flatFrame(kWidth, kHeight, 0, 0, 0, 0);
    const FilterParams p = strongRecord();
    for (auto _ : state)
        applyFilter(kWidth, kHeight, src.data(), src.rowBytes, out.data(), out.rowBytes, p);
    setEffectThreadCountForTesting(0);
}
BENCHMARK(BM_RenderAllSteps)
    ->ArgName("nthreads")
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

std::vector<float> channel(int c)
{
    const Reference::Frame8 &src = frame();
    std::vector<float> v(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            v[std::size_t(y) * kWidth + x] = float(src.at(x, y, c)) / 255.0f;
    return v;
}

// Stage: the glows of a frame with the default lengths (both passes, three channels each).
void BM_StageGlow(benchmark::State &state)
{
    qInstallMessageHandler(quiet);
    setEffectThreadCountForTesting(int(state.range(0)));
    WorkAreaLease lease = acquireWorkArea();
    const std::vector<float> r = channel(1), g = channel(2), b = channel(3);
    std::vector<float> o0, o1, o2;
    const float diag = std::sqrt(float(kWidth * kWidth + kHeight * kHeight));
    for (auto _ : state)
        for (float length : {5.0f / 100.0f * diag / 10.0f, 3.0f / 100.0f * diag / 10.0f})
            MotionBlurChannels(*lease, kWidth, kHeight, {&r, &g, &b}, {&o0, &o1, &o2}, false,
                               length);
    setEffectThreadCountForTesting(0);
}
BENCHMARK(BM_StageGlow)
    ->ArgName("nthreads")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Stage: the four guided filters of a default frame (two sharpens, two fine details), each
// one guide and three channels.
void BM_StageGuidedFilters(benchmark::State &state)
{
    WorkAreaLease lease = acquireWorkArea();
    lease->sizeFor(kWidth, kHeight);
    const std::vector<float> guide = channel(2);
    const std::vector<float> in = channel(1);
    for (auto _ : state)
        for (int radius : {1, 3, 4, 3}) {
            guidedFilterPrepare(*lease, kWidth, kHeight, guide.data(), radius, 0.01f);
            for (int c = 0; c < 3; ++c) {
                lease->bufferTemp = in;
                guidedFilterChannel(*lease, kWidth, kHeight, radius);
            }
        }
}
BENCHMARK(BM_StageGuidedFilters)->UseRealTime()->Unit(benchmark::kMillisecond);

// Stage: the four guided sharpens of a default frame as the pipeline runs them, in place on
// the three planes with the luminance as guide (the first with the colour boost).
void BM_StageGuidedSharpenInPlace(benchmark::State &state)
{
    qInstallMessageHandler(quiet);
    setEffectThreadCountForTesting(int(state.range(0)));
    WorkAreaLease lease = acquireWorkArea();
    const std::vector<float> r = channel(1), g = channel(2), b = channel(3);
    std::vector<float> planes[3] = {r, g, b};
    std::vector<float> luma(r.size());
    float *const ptrs[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    for (auto _ : state) {
        state.PauseTiming();
        planes[0] = r;
        planes[1] = g;
        planes[2] = b;
        state.ResumeTiming();
        for (int k = 0; k < 4; ++k) {
            const int radius[4] = {1, 3, 4, 3};
            computeLuminance(ptrs[0], ptrs[1], ptrs[2], luma.data(), luma.size());
            guidedSharpenInPlace(*lease, kWidth, kHeight, luma.data(), ptrs, radius[k], 0.01f,
                                 2.5f, k == 0 ? 2.0f : 0.0f);
        }
    }
    setEffectThreadCountForTesting(0);
}
BENCHMARK(BM_StageGuidedSharpenInPlace)
    ->ArgName("nthreads")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    using Kesto::Bench::Bound;
    using Kesto::Bench::Clock;
    using Kesto::Bench::Statistic;
    return Kesto::Bench::runBenchmarks(
        argc, argv,
        {{"BM_RenderDefault/nthreads:1", "BM_RenderDefault/nthreads:0", "scaling", 6.0,
          Statistic::Mean, Clock::Real, Bound::AtLeast},
         {"BM_RenderDefaultCold", "BM_RenderDefault/nthreads:0", "over_warm", 1.5},
         {"BM_OverlappingRenders", "BM_OverlappingRendersFourWarm", "over_four_warm", 1.05}});
}
