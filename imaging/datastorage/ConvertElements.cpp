/*
 * Converts or copies elements between byte buffers, choosing a path from the type pair and the
 * steps. Both entry points check the pair before the size, so a bad pair fails even when there is
 * nothing to convert. Opaque types are copied; numeric codes are turned into C++ types and go to
 * convertRun, which may use the vector kernel, or to the scalar loop when either side is strided.
 * The one piece of shared state is the atomic switch that keeps the kernel out.
 */
#include "imaging/datastorage/ConvertElements.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "imaging/datastorage/CpuFeatures.h"
#include "imaging/datastorage/DsLog.h"
#include "imaging/datastorage/ElementType.h"
#include "imaging/datastorage/ScalarConvert.h"
#include "imaging/datastorage/SimdConvert.h"

namespace Kesto::DataStorage {

namespace {

using Byte = unsigned char;

// Relaxed order is enough, as no other data is published through this flag.
std::atomic<bool> scalarOnly{false};

bool isSupportedPair(int dstType, int srcType)
{
    if (isNumericType(dstType) && isNumericType(srcType))
        return true;
    return dstType == srcType && isValidType(dstType);
}

bool checkPair(int dstType, int srcType)
{
    if (isSupportedPair(dstType, srcType))
        return true;
    qCCritical(dsLog(), "can't convert memory for src type: %d, dst type: %d\n", srcType, dstType);
    return false;
}

// Elements may sit at any byte address (interleaved pixels, odd offsets), so they are
// moved with memcpy, which compiles to plain loads and stores.
template <class T>
T load(const Byte *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void store(Byte *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

template <class D, class S>
void scalarRun(Byte *d, const Byte *s, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        store<D>(d + i * sizeof(D), scalar::convert<D>(load<S>(s + i * sizeof(S))));
}

// A contiguous run: the vector kernel takes the first multiple of 16 elements, the
// scalar form the rest. Tails stay scalar because the two forms round differently.
template <class D, class S>
void convertRun(Byte *d, const Byte *s, std::size_t n, int dstType, int srcType)
{
    // Equal types need no range mapping, so the bits are copied unchanged.
    if constexpr (std::is_same_v<D, S>) {
        std::memcpy(d, s, n * sizeof(S));
    } else {
        std::size_t done = 0;
        if (!scalarOnly.load(std::memory_order_relaxed) && cpuSupportsSimdLevel() >= 1)
            done = simd::convertRun(dstType, srcType, d, s, n);
        // The scalar form resumes where the kernel stopped, or takes the whole run when done is 0.
        // For 70 elements from U8 to F32 with 64 done, it writes the last 6 from byte 256 and
        // reads them from byte 64.
        scalarRun<D, S>(d + done * sizeof(D), s + done * sizeof(S), n - done);
    }
}

template <class D, class S>
void scalarStrided(Byte *d, const Byte *s, int width, int rows, std::ptrdiff_t dstStep,
                   std::ptrdiff_t srcStep, std::ptrdiff_t dstRowStride, std::ptrdiff_t srcRowStride)
{
    for (int r = 0; r < rows; ++r) {
        // The product is formed in ptrdiff_t, so a large image does not overflow int, and a
        // negative stride walks backwards through memory.
        Byte *dr = d + r * dstRowStride;
        const Byte *sr = s + r * srcRowStride;
        for (int i = 0; i < width; ++i)
            store<D>(dr + i * dstStep, scalar::convert<D>(load<S>(sr + i * srcStep)));
    }
}

// Moves whole elements without looking at their contents; bytes between the steps are left
// untouched.
void copyStrided(Byte *d, const Byte *s, std::size_t size, int width, int rows, std::ptrdiff_t dstStep,
                 std::ptrdiff_t srcStep, std::ptrdiff_t dstRowStride, std::ptrdiff_t srcRowStride)
{
    for (int r = 0; r < rows; ++r) {
        Byte *dr = d + r * dstRowStride;
        const Byte *sr = s + r * srcRowStride;
        for (int i = 0; i < width; ++i)
            std::memcpy(dr + i * dstStep, sr + i * srcStep, size);
    }
}

template <class F>
void withNumericType(int type, F &&f)
{
    // The zero passed to f carries only its type. An unknown code calls nothing, so callers check
    // the pair beforehand.
    switch (type) {
    case kTypeU8: f(std::uint8_t{}); break;
    case kTypeU16: f(std::uint16_t{}); break;
    case kTypeF32: f(float{}); break;
    case kTypeF64: f(double{}); break;
    default: break;
    }
}

// Calls f(D{}, S{}) with the C++ types of a numeric pair.
template <class F>
void withNumericPair(int dstType, int srcType, F &&f)
{
    // The outer call fixes D and the inner one S, so f is instantiated for all 16 combinations of
    // the four types.
    withNumericType(dstType, [&](auto d) { withNumericType(srcType, [&](auto s) { f(d, s); }); });
}

} // namespace

bool convertElements(void *dst, const void *src, int dstType, int srcType, int count)
{
    if (!checkPair(dstType, srcType))
        return false;
    if (count <= 0)
        return true;
    auto *d = static_cast<Byte *>(dst);
    const auto *s = static_cast<const Byte *>(src);
    // After checkPair a non-numeric source means that both types are equal, so one element size
    // serves both sides.
    if (!isNumericType(srcType)) {
        std::memcpy(d, s, static_cast<std::size_t>(count) * static_cast<std::size_t>(elementSize(srcType)));
        return true;
    }
    withNumericPair(dstType, srcType, [&](auto dt, auto st) {
        convertRun<decltype(dt), decltype(st)>(d, s, static_cast<std::size_t>(count), dstType, srcType);
    });
    return true;
}

bool convertElements2D(void *dst, const void *src, int dstType, int srcType, int width, int rows,
                       int dstStep, int srcStep, int dstRowStride, int srcRowStride)
{
    if (!checkPair(dstType, srcType))
        return false;
    if (width <= 0 || rows <= 0)
        return true;
    auto *d = static_cast<Byte *>(dst);
    const auto *s = static_cast<const Byte *>(src);
    const int dstSize = elementSize(dstType);
    const int srcSize = elementSize(srcType);
    // This covers only the steps within a row; gaps between rows are tested separately below.
    const bool contiguous = dstStep == dstSize && srcStep == srcSize;

    std::size_t runLength = static_cast<std::size_t>(width);
    int runs = rows;
    // Both strides must equal the packed row: 100 U8 elements with a stride of 128 stay separate
    // runs. The products are 64-bit so that a wide row cannot wrap and match by accident. Merging
    // also moves the scalar tails: two rows of 20 leave 4 elements each on their own, but the last
    // 8 of 40 when joined.
    if (contiguous && static_cast<std::int64_t>(dstRowStride) == std::int64_t(width) * dstSize
        && static_cast<std::int64_t>(srcRowStride) == std::int64_t(width) * srcSize) {
        // A 64 x 64 tile becomes one run of 4096 elements.
        runLength *= static_cast<std::size_t>(rows);
        runs = 1;
    }

    if (!isNumericType(srcType)) {
        if (contiguous) {
            for (int r = 0; r < runs; ++r)
                std::memcpy(d + std::ptrdiff_t(r) * dstRowStride, s + std::ptrdiff_t(r) * srcRowStride,
                            runLength * static_cast<std::size_t>(srcSize));
        } else {
            copyStrided(d, s, static_cast<std::size_t>(srcSize), width, rows, dstStep, srcStep,
                        dstRowStride, srcRowStride);
        }
        return true;
    }

    withNumericPair(dstType, srcType, [&](auto dt, auto st) {
        using D = decltype(dt);
        using S = decltype(st);
        if (contiguous) {
            for (int r = 0; r < runs; ++r)
                convertRun<D, S>(d + std::ptrdiff_t(r) * dstRowStride, s + std::ptrdiff_t(r) * srcRowStride,
                                 runLength, dstType, srcType);
        } else {
            scalarStrided<D, S>(d, s, width, rows, dstStep, srcStep, dstRowStride, srcRowStride);
        }
    });
    return true;
}

void forceScalarConversionForTesting(bool force)
{
    // Each run reads the switch once at its start, so a run already under way keeps the form it
    // chose.
    scalarOnly.store(force, std::memory_order_relaxed);
}

} // namespace Kesto::DataStorage
