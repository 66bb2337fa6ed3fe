/*
 * Times element conversion over a whole 1920 x 1080 frame: 8-bit to float, float to 8-bit with and
 * without the scalar path forced, and the split of interleaved ARGB8 into planes. The type
 * conversions share one helper that makes a single call over contiguous buffers, while the split
 * goes through the strided 2D form.
 */
#include <benchmark/benchmark.h>

#include "BenchBuffers.h"
#include "imaging/datastorage/ConvertElements.h"
#include "imaging/datastorage/ElementType.h"

namespace Kesto::bench {
namespace {

using namespace Kesto::DataStorage;

void convert1080p(benchmark::State &state, int dstType, int srcType)
{
    // Every byte is 0x3C, so an 8-bit source holds 60 throughout and a float source holds
    // 0x3C3C3C3C, about 0.0115, an ordinary finite value.
    auto src = touchedBuffer(kPixels1080p * std::size_t(elementSize(srcType)), 0x3C);
    auto dst = touchedBuffer(kPixels1080p * std::size_t(elementSize(dstType)), 0);
    for (auto _ : state) {
        convertElements(dst.get(), src.get(), dstType, srcType, int(kPixels1080p));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels1080p));
}

void BM_ConvertU8ToF32_1080p(benchmark::State &state)
{
    convert1080p(state, kTypeF32, kTypeU8);
}
BENCHMARK(BM_ConvertU8ToF32_1080p)->Unit(benchmark::kMicrosecond);

void BM_ConvertF32ToU8_1080p(benchmark::State &state)
{
    convert1080p(state, kTypeU8, kTypeF32);
}
BENCHMARK(BM_ConvertF32ToU8_1080p)->Unit(benchmark::kMicrosecond);

void BM_ConvertF32ToU8_1080pScalar(benchmark::State &state)
{
    forceScalarConversionForTesting(true);
    convert1080p(state, kTypeU8, kTypeF32);
    // The switch outlives this function, so it must be turned off again or later conversions in
    // the process would stay scalar.
    forceScalarConversionForTesting(false);
}
BENCHMARK(BM_ConvertF32ToU8_1080pScalar)->Unit(benchmark::kMicrosecond);

// Splitting an ARGB8 frame into its four channels, one strided pass per channel.
void BM_DeinterleaveARGB8_1080p(benchmark::State &state)
{
    auto frame = touchedBuffer(kBytes1080p);
    auto planes = touchedBuffer(kBytes1080p, 0);
    for (auto _ : state) {
        // Channel c is read from byte c of each 4-byte pixel and written to its own packed plane,
        // which starts at c * 2073600. Rows are 1920 bytes apart in the plane and 7680 in the
        // frame.
        for (int c = 0; c < 4; ++c)
            convertElements2D(planes.get() + std::size_t(c) * kPixels1080p, frame.get() + c, kTypeU8, kTypeU8,
                              1920, 1080, 1, 4, 1920, 1920 * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels1080p));
}
BENCHMARK(BM_DeinterleaveARGB8_1080p)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Kesto::bench
