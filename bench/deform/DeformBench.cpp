// Speed of the deformation and grain steps on a 1920 x 1080 8-bit plane, with the effect's
// tasks on one thread and on all of them (argument: thread count, 0 = automatic).

#include "imaging/datastorage/ElementType.h"
#include "imaging/datastorage/PixelFormat.h"
#include "imaging/datastorage/PixelPlane.h"
#include "imaging/effect/Deform.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/Grain.h"
#include "imaging/effect/WorkArea.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <vector>

namespace {

using namespace Kesto;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Builds the source plane both benchmarks copy from; its three 8-bit channels are filled from one
// tightly packed interleaved buffer with a row stride of 1920 * 3 = 5760 bytes.
DataStorage::PixelPlane testFrame()
{
    const DataStorage::PixelFormat format({2, 3, 4}, DataStorage::kTypeU8);
    DataStorage::PixelPlane plane(format, Size {kWidth, kHeight});
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 3);
    // The i / 5777 term keeps rows from repeating: one row advances i * 7 by 5760 * 7 = 40320,
    // which is 128 modulo 256, so without it every second row would be identical.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t((i * 7 + i / 5777) & 255);
    DataStorage::setData(plane, plane.rect(), pixels.data(), unsigned(kWidth * 3), format);
    return plane;
}

void quietLog(QtMsgType, const QMessageLogContext &, const QString &) { }

void BM_Deform_1080p(benchmark::State &state)
{
    setEffectThreadCountForTesting(int(state.range(0)));
    qInstallMessageHandler(quietLog);
    const DataStorage::PixelPlane frame = testFrame();
    for (auto _ : state) {
        // Each iteration takes a new copy, so no run starts from the result of the one before. The
        // copy is inside the timed loop and counts in the reported time.
        DataStorage::PixelPlane plane(frame);
        makeDeform(plane, plane.size(), 50, 15, 7);
        benchmark::DoNotOptimize(plane.channel(2));
    }
    // A null handler gives Qt its default message output back, and the 0 below returns later
    // benchmarks to the automatic thread count.
    qInstallMessageHandler(nullptr);
    setEffectThreadCountForTesting(0);
}
// Wall-clock time is needed here because work done on other threads does not show in the CPU time
// of the benchmark's own thread.
BENCHMARK(BM_Deform_1080p)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Grain_1080p(benchmark::State &state)
{
    setEffectThreadCountForTesting(int(state.range(0)));
    const int smooth = int(state.range(1));
    const DataStorage::PixelPlane frame = testFrame();
    WorkArea area;
    area.sizeFor(kWidth, kHeight); // a render thread's area keeps its buffers between frames
    for (auto _ : state) {
        DataStorage::PixelPlane plane(frame);
        applyGrain(area, plane, 40, smooth, 135);
        benchmark::DoNotOptimize(plane.channel(2));
    }
    setEffectThreadCountForTesting(0);
}
BENCHMARK(BM_Grain_1080p)
    ->ArgNames({"threads", "smooth"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 30})
    ->Args({0, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
