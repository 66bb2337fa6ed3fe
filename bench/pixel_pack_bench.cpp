// Packing a 3840 x 2160 RGBA host frame into the render server's pixel block and back,
// for each depth, next to a plain memcpy of the host image's bytes. Each pack and unpack may
// take at most 2.5 times that memcpy (`x_memcpy`).

#include "bench/runner/BenchRunner.h"
#include "ofx/PixelPack.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Kesto::OFX;

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
const OfxRectI kWindow{0, 0, kWidth, kHeight};

// Maps the benchmark argument to a depth: 0 is byte, 1 is short, anything else float.
const char* depthWord(int index)
{
    return index == 0 ? kOfxBitDepthByte : index == 1 ? kOfxBitDepthShort : kOfxBitDepthFloat;
}

// The fields are initialised in the order they are declared, and each size depends on an earlier
// field: depth gives rowBytes, rowBytes gives host. Keep that order. For bytes, a row is 3840 * 4
// * 1 = 15,360 and host 15,360 * 2160 = 33,177,600 bytes; wire has that size at every depth.
struct Frame {
    explicit Frame(int depthIndex)
        : depth(depthWord(depthIndex)), rowBytes(kWidth * 4 * bytes_per_sample(*pixel_depth_of(depth))),
          host(size_t(rowBytes) * kHeight), wire(size_t(kWidth) * kHeight * 4)
    {
        for (size_t i = 0; i < host.size(); ++i)
            host[i] = uint8_t(i * 7);
        // Arbitrary bytes read as floats could be NaN or huge, so the float frame is overwritten
        // with values from 0 to 1: i = 996 gives 1.0 and i = 997 starts again at 0.
        if (depthIndex == 2) {
            auto* f = reinterpret_cast<float*>(host.data());
            for (size_t i = 0; i < host.size() / 4; ++i)
                f[i] = float(i % 997) / 996.0f;
        }
    }
    // Borrows the host buffer, so the result must not outlive this Frame.
    HostImage image() { return HostImage{host.data(), rowBytes, kWindow}; }

    const char* depth;
    int rowBytes;
    std::vector<uint8_t> host;
    std::vector<uint8_t> wire;
};

void BM_Pack(benchmark::State& state)
{
    Frame frame(int(state.range(0)));
    for (auto _ : state) {
        packImageToWire(frame.image(), kWindow, frame.depth, true, frame.wire.data());
        benchmark::DoNotOptimize(frame.wire.data());
    }
    // Counts host bytes, not wire bytes, so the throughput compares directly with BM_Memcpy at the
    // same depth.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.host.size()));
    state.SetLabel(frame.depth);
}

void BM_Unpack(benchmark::State& state)
{
    // The wire block still holds the zeros it was constructed with; unpacking overwrites the host
    // pattern.
    Frame frame(int(state.range(0)));
    for (auto _ : state) {
        unpackWireToImage(frame.image(), kWindow, frame.depth, true, frame.wire.data());
        benchmark::DoNotOptimize(frame.host.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.host.size()));
    state.SetLabel(frame.depth);
}

// The yardstick: copying the host image's bytes (33,177,600 / 66,355,200 / 132,710,400).
void BM_Memcpy(benchmark::State& state)
{
    Frame frame(int(state.range(0)));
    std::vector<uint8_t> copy(frame.host.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.host.data(), frame.host.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.host.size()));
    state.SetLabel(frame.depth);
}

} // namespace

// Registered first, so the yardstick is known when the pack and unpack rows arrive and they carry
// the ratio. DenseRange(0, 2) yields the names "BM_Memcpy/0" to "BM_Memcpy/2".
BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::vector<Kesto::Bench::JudgedRatio> ratios;
    // Pairs each conversion with the copy of the same depth, such as "BM_Pack/1" with
    // "BM_Memcpy/1". With no statistic or clock given, repeated runs are judged by their mean real
    // time.
    for (const std::string depth : {"0", "1", "2"})
        for (const std::string conversion : {"BM_Pack/", "BM_Unpack/"})
            ratios.push_back({conversion + depth, "BM_Memcpy/" + depth, "x_memcpy", 2.5});
    return Kesto::Bench::runBenchmarks(argc, argv, ratios);
}
