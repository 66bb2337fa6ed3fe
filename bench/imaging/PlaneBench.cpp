/*
 * Times moving a 1920 x 1080 frame into and out of a PixelPlane, and counts the bytes that two
 * successive renders request for their work area. For the count, the global operator new is
 * replaced for the whole program. twoRenders runs both renders on fresh threads, one after the
 * other, with reuse switched on or off, so the second figure shows how much the first render left
 * to be reused.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "BenchBuffers.h"
#include "imaging/datastorage/ElementType.h"
#include "imaging/datastorage/PixelPlane.h"
#include "imaging/effect/WorkArea.h"
#include "imaging/kernel/HardwareThreads.h"

// Every allocation through operator new in this program is counted, so that the work
// area benchmarks can show what a render allocates.
namespace {
// Atomic because operator new may run on several threads at once.
std::atomic<std::size_t> allocatedBytes{0};
}

void *operator new(std::size_t n)
{
    // Relaxed order is enough: only the sum matters, and no other data is published through it.
    allocatedBytes.fetch_add(n, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for exhausted memory, so an empty request
    // asks for one byte.
    if (void *p = std::malloc(n != 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t n)
{
    // Goes through the counting form above, so an array is counted once.
    return operator new(n);
}
// The memory comes from malloc, so each replaced delete must hand it to free; the sized forms
// ignore the size.
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace Kesto::bench {
namespace {

using namespace Kesto::DataStorage;

constexpr int kW = 1920;
constexpr int kH = 1080;
// 1920 * 4 = 7680 bytes: four one-byte channels per pixel, with no padding between rows.
constexpr unsigned kRowBytes = kW * 4;

const PixelFormat &argb8()
{
    static const PixelFormat format({13, 2, 3, 4}, kTypeU8);
    return format;
}

std::vector<std::uint8_t> randomFrame()
{
    std::vector<std::uint8_t> frame(kBytes1080p);
    // The fixed seed gives each run and both plane benchmarks the same bytes.
    std::mt19937 rng(42);
    for (auto &b : frame)
        b = std::uint8_t(rng());
    return frame;
}

void BM_PlaneImportARGB8_1080p(benchmark::State &state)
{
    const auto frame = randomFrame();
    for (auto _ : state) {
        // Built inside the timed loop, so creating and destroying the plane is part of the import
        // figure.
        PixelPlane plane(argb8(), {kW, kH});
        setData(plane, plane.rect(), frame.data(), kRowBytes, argb8());
        benchmark::DoNotOptimize(plane.channelCount());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes1080p));
    state.counters["threads"] = double(hardwareThreads());
}
BENCHMARK(BM_PlaneImportARGB8_1080p)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlaneExportARGB8_1080p(benchmark::State &state)
{
    const auto frame = randomFrame();
    PixelPlane plane(argb8(), {kW, kH});
    // Filled once before timing, so the loop measures the export alone.
    setData(plane, plane.rect(), frame.data(), kRowBytes, argb8());
    auto out = touchedBuffer(kBytes1080p, 0);
    for (auto _ : state) {
        getData(plane, plane.rect(), out.get(), kRowBytes, argb8());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes1080p));
    state.counters["threads"] = double(hardwareThreads());
}
BENCHMARK(BM_PlaneExportARGB8_1080p)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One render's use of the work area, on a new thread as the render server runs it;
// returns the bytes allocated meanwhile.
std::size_t renderOnNewThread()
{
    std::size_t bytes = 0;
    std::thread([&] {
        // Read inside the thread, after std::thread has allocated its own start-up state, which
        // therefore stays out of the difference. The counter is global, so allocations by other
        // threads in this span are included.
        const std::size_t before = allocatedBytes.load();
        {
            WorkAreaLease lease = acquireWorkArea();
            lease->prepare({0, 0}, {kW, kH}, PixelFormat(0x1Cu, kTypeF32));
            lease->sizeFor(kW, kH);
            benchmark::DoNotOptimize(lease->squareC.data());
        }
        // The lease has ended with the block above, so anything its release allocates is counted
        // too. The join then makes this write visible to the caller.
        bytes = allocatedBytes.load() - before;
    }).join();
    return bytes;
}

void twoRenders(benchmark::State &state, bool reuse)
{
    hostKind = 3;
    Kesto::setWorkAreaReuseForTesting(reuse);
    std::size_t first = 0, second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied off the clock in each iteration, so the first render never profits from an
        // earlier iteration.
        Kesto::clearWorkAreaPoolForTesting();
        state.ResumeTiming();
        first = renderOnNewThread();
        second = renderOnNewThread();
    }
    // Leaves an empty pool and reuse switched on for whichever benchmark follows.
    Kesto::clearWorkAreaPoolForTesting();
    Kesto::setWorkAreaReuseForTesting(true);
    // The counters show the last iteration's figures, not a sum or an average.
    state.counters["first_render_alloc_bytes"] = double(first);
    state.counters["second_render_alloc_bytes"] = double(second);
}

void BM_WorkAreaTwoRenders_1080p(benchmark::State &state)
{
    twoRenders(state, true);
}
BENCHMARK(BM_WorkAreaTwoRenders_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkAreaNoReuse_1080p(benchmark::State &state)
{
    twoRenders(state, false);
}
BENCHMARK(BM_WorkAreaNoReuse_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace Kesto::bench
