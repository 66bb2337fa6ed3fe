/*
 * Measures moving a 1920 x 1080 frame into and out of a DataChannel, and copying a filled channel
 * with and without a change of element type. Each benchmark builds its source pixels and, apart
 * from the fresh fill, its source channel before the timed loop, so only the operation under test
 * is timed. The float fill and read rows report bytes per second through a shared helper, the
 * converting copy reports samples per second, and the plain copy reports time alone.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchBuffers.h"
#include "imaging/datastorage/DataChannel.h"
#include "imaging/datastorage/ElementType.h"
#include "imaging/kernel/HardwareThreads.h"

namespace Kesto::bench {
namespace {

using namespace Kesto::DataStorage;

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr unsigned kFloatRowBytes = kW * 4;

// A frame in which no tile is uniform.
std::vector<float> floatFrame()
{
    std::vector<float> f(kPixels1080p);
    // The remainder runs from 0 to 250, so values stay in 0 to just under 1. At x = 9, y = 0 it is
    // 279 % 251 = 28, giving about 0.112.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            f[std::size_t(y) * kW + std::size_t(x)] = float((x * 31 + y * 17) % 251) / 251.0f;
    return f;
}

void finish(benchmark::State &state)
{
    // Counts one whole float frame, 1920 * 1080 * 4 = 8294400 bytes, per iteration, so it fits
    // only loops that move exactly one such frame each time.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes1080p));
    state.counters["threads"] = double(hardwareThreads());
}

void BM_ChannelGetData_1080pFloat(benchmark::State &state)
{
    const auto frame = floatFrame();
    DataChannel channel({kW, kH}, kTypeF32);
    setData(channel, channel.rect(), frame.data(), kFloatRowBytes);
    auto out = touchedBuffer(kBytes1080p, 0);
    for (auto _ : state) {
        getData(channel, channel.rect(), out.get(), kFloatRowBytes);
        // Makes the compiler treat the bytes written to the output buffer as read, so the stores
        // can't be dropped.
        benchmark::ClobberMemory();
    }
    finish(state);
}
BENCHMARK(BM_ChannelGetData_1080pFloat)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ChannelSetDataFresh_1080pFloat(benchmark::State &state)
{
    const auto frame = floatFrame();
    for (auto _ : state) {
        // The channel is built and destroyed inside the loop, so both are part of the measured
        // time, unlike in the read benchmark, which reuses one filled channel.
        DataChannel channel({kW, kH}, kTypeF32);
        setData(channel, channel.rect(), frame.data(), kFloatRowBytes);
        benchmark::DoNotOptimize(channel.tileCount());
    }
    finish(state);
}
BENCHMARK(BM_ChannelSetDataFresh_1080pFloat)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ChannelCopy_1080pFloat(benchmark::State &state)
{
    const auto frame = floatFrame();
    DataChannel channel({kW, kH}, kTypeF32);
    setData(channel, channel.rect(), frame.data(), kFloatRowBytes);
    for (auto _ : state) {
        DataChannel copy(channel);
        benchmark::DoNotOptimize(copy.tileCount());
    }
}
BENCHMARK(BM_ChannelCopy_1080pFloat)->Unit(benchmark::kMicrosecond);

void BM_ChannelCopyConvert_1080pU8ToF32(benchmark::State &state)
{
    std::vector<std::uint8_t> frame(kPixels1080p);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            frame[std::size_t(y) * kW + std::size_t(x)] = std::uint8_t((x * 31 + y * 17) % 251);
    DataChannel channel({kW, kH}, kTypeU8);
    setData(channel, channel.rect(), frame.data(), kW);
    for (auto _ : state) {
        DataChannel converted(channel, kTypeF32);
        benchmark::DoNotOptimize(converted.tileCount());
    }
    // Counts samples rather than bytes because a sample is one byte in the source and four in the
    // result.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels1080p));
}
BENCHMARK(BM_ChannelCopyConvert_1080pU8ToF32)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Kesto::bench
