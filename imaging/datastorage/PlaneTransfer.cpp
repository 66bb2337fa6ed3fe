#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "imaging/datastorage/ConvertElements.h"
#include "imaging/datastorage/ElementType.h"
#include "imaging/datastorage/PixelPlane.h"
#include "imaging/kernel/FillValues.h"
#include "imaging/kernel/ParallelFor.h"

namespace Kesto::DataStorage {

namespace {

constexpr int kSide = DataChannel::kTileSide;
constexpr int kAlphaId = 13;

// Whether the conversion table handles the pair, so that a writer may skip the copy of
// a tile it is about to overwrite.
bool convertible(int dstType, int srcType)
{
    return (isNumericType(dstType) && isNumericType(srcType)) || (dstType == srcType && isValidType(dstType));
}

// One byte of every 4-byte pixel into a contiguous row. A vector step reads 3 bytes past
// its last pixel, so it runs only while one more pixel follows.
void gatherBytes4(unsigned char *d, const unsigned char *s, int width)
{
    int x = 0;
    const __m128i low = _mm_set1_epi32(0xFF);
    for (; x + 17 <= width; x += 16) {
        const unsigned char *p = s + std::ptrdiff_t(x) * 4;
        const __m128i a0 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), low);
        const __m128i a1 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)), low);
        const __m128i a2 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32)), low);
        const __m128i a3 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48)), low);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x), packed);
    }
    for (; x < width; ++x)
        d[x] = s[std::ptrdiff_t(x) * 4];
}

// A contiguous row into one byte of every 4-byte pixel, keeping the other three. A
// vector step rewrites 3 bytes of the pixel after its last one with their own values,
// so it runs only while one more pixel of the same row (and task) follows.
void scatterBytes4(unsigned char *d, const unsigned char *s, int width)
{
    int x = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi32(0xFF);
    for (; x + 17 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x));
        const __m128i lo = _mm_unpacklo_epi8(v, zero);
        const __m128i hi = _mm_unpackhi_epi8(v, zero);
        const __m128i q[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                              _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
        for (int j = 0; j < 4; ++j) {
            auto *p = reinterpret_cast<__m128i *>(d + std::ptrdiff_t(x + 4 * j) * 4);
            const __m128i old = _mm_loadu_si128(p);
            _mm_storeu_si128(p, _mm_or_si128(_mm_andnot_si128(low, old), q[j]));
        }
    }
    for (; x < width; ++x)
        d[std::ptrdiff_t(x) * 4] = s[x];
}

template <std::size_t N>
void copyStrided(unsigned char *dst, const unsigned char *src, int width, int rows, int dstStep, int srcStep,
                 std::int64_t dstRowStride, std::int64_t srcRowStride)
{
    for (int y = 0; y < rows; ++y) {
        unsigned char *d = dst + y * dstRowStride;
        const unsigned char *s = src + y * srcRowStride;
        for (int x = 0; x < width; ++x)
            std::memcpy(d + std::ptrdiff_t(x) * dstStep, s + std::ptrdiff_t(x) * srcStep, N);
    }
}

// Converts one piece between a tile (row stride 64 elements) and the buffer. Equal types
// of the common sizes are a plain strided copy, which the interleaved 8-bit frames of
// every render take. A buffer row stride past the int range is walked row by row.
bool convertPiece(void *dst, const void *src, int dstType, int srcType, int width, int rows, int dstStep,
                  int srcStep, std::int64_t dstRowStride, std::int64_t srcRowStride)
{
    if (dstType == srcType && isValidType(dstType)) {
        auto *d = static_cast<unsigned char *>(dst);
        const auto *s = static_cast<const unsigned char *>(src);
        switch (elementSize(dstType)) {
        case 1:
            if (dstStep == 1 && srcStep == 4) {
                for (int y = 0; y < rows; ++y)
                    gatherBytes4(d + y * dstRowStride, s + y * srcRowStride, width);
                return true;
            }
            if (dstStep == 4 && srcStep == 1) {
                for (int y = 0; y < rows; ++y)
                    scatterBytes4(d + y * dstRowStride, s + y * srcRowStride, width);
                return true;
            }
            copyStrided<1>(d, s, width, rows, dstStep, srcStep, dstRowStride, srcRowStride);
            return true;
        case 2:
            copyStrided<2>(d, s, width, rows, dstStep, srcStep, dstRowStride, srcRowStride);
            return true;
        case 4:
            copyStrided<4>(d, s, width, rows, dstStep, srcStep, dstRowStride, srcRowStride);
            return true;
        default:
            break;
        }
    }
    if (dstRowStride <= INT_MAX && srcRowStride <= INT_MAX)
        return convertElements2D(dst, src, dstType, srcType, width, rows, dstStep, srcStep, int(dstRowStride),
                                 int(srcRowStride));
    bool ok = true;
    for (int y = 0; y < rows; ++y)
        ok = convertElements2D(static_cast<unsigned char *>(dst) + y * dstRowStride,
                               static_cast<const unsigned char *>(src) + y * srcRowStride, dstType, srcType, width, 1,
                               dstStep, srcStep, 0, 0)
            && ok;
    return ok;
}

struct PlaneSpan {
    Rect clipped;
    std::int64_t rowBytes;
    int ty0, tileRows, tx0, tx1;
};

// The clipped rectangle, its tile rows and columns, and the buffer's row step; false
// when nothing is left.
bool spanOf(const PixelPlane &plane, const Rect &rect, unsigned rowBytes, const PixelFormat &format, PlaneSpan &span)
{
    span.clipped = rect.intersected(plane.rect());
    if (span.clipped.isEmpty())
        return false;
    span.rowBytes = rowBytes != 0 ? std::int64_t(rowBytes)
                                  : (std::int64_t(rect.right) - rect.left) * std::int64_t(format.pixelBytes);
    span.ty0 = span.clipped.top / kSide;
    span.tileRows = (span.clipped.bottom + kSide - 1) / kSide - span.ty0;
    span.tx0 = span.clipped.left / kSide;
    span.tx1 = (span.clipped.right + kSide - 1) / kSide;
    return true;
}

// Runs piece(format, tile, piece rectangle, buffer offset of its top-left) for every
// tile under the clipped rectangle; tile rows go to the job pool, and each task works
// on its own copy of the format.
template <class Piece>
void forEachPiece(const PixelPlane &plane, const Rect &rect, const PlaneSpan &span, const PixelFormat &format,
                  Piece piece)
{
    parallelFor(
        0, unsigned(span.tileRows),
        [&](unsigned lo, unsigned hi) {
            const PixelFormat f = format;
            for (unsigned row = lo; row < hi; ++row) {
                const int ty = span.ty0 + int(row);
                for (int tx = span.tx0; tx < span.tx1; ++tx) {
                    const Rect p = span.clipped.intersected({tx * kSide, ty * kSide, tx * kSide + kSide, ty * kSide + kSide});
                    const std::int64_t offset = (std::int64_t(p.top) - rect.top) * span.rowBytes
                        + (std::int64_t(p.left) - rect.left) * f.pixelBytes;
                    piece(f, ty * plane.tilesX() + tx, p, offset);
                }
            }
        },
        1, 0);
}

std::size_t tileOffset(const Rect &p, int elementSize)
{
    return (std::size_t(p.top % kSide) * kSide + std::size_t(p.left % kSide)) * std::size_t(elementSize);
}

} // namespace

template <>
void tGetData<PixelPlane>(const PixelPlane &plane, const Rect &rect, void *dst, unsigned rowBytes,
                          const PixelFormat &format)
{
    PlaneSpan span;
    if (!spanOf(plane, rect, rowBytes, format, span))
        return;
    auto *base = static_cast<unsigned char *>(dst);
    forEachPiece(plane, rect, span, format, [&](const PixelFormat &f, int tile, const Rect &p, std::int64_t offset) {
        unsigned char value[256];
        unsigned char converted[256];
        for (int k = 0; k < f.count; ++k) {
            const int c = f.entries[k].id;
            if (c == 0)
                continue;
            const int j = f.indexOf[c];
            const int targetType = f.entries[j].type;
            const int targetSize = elementSize(targetType);
            unsigned char *out = base + offset + f.offsets[j];
            const DataChannel *channel = plane.channel(c);
            if (channel == nullptr) {
                // A missing alpha reads as opaque; other missing channels stay as they were.
                const unsigned char opaque = 255;
                if (c == kAlphaId && convertElements(converted, &opaque, targetType, kTypeU8, 1))
                    fillStrided(out, converted, targetSize, p.width(), p.height(), f.pixelBytes, span.rowBytes);
                continue;
            }
            if (channel->isTileUniform(tile)) {
                channel->uniformValue(tile, value);
                if (convertElements(converted, value, targetType, channel->type(), 1))
                    fillStrided(out, converted, targetSize, p.width(), p.height(), f.pixelBytes, span.rowBytes);
                continue;
            }
            const DataChannel::TileReadOnly reader(channel, tile);
            const int es = channel->elementSize();
            convertPiece(out, static_cast<const unsigned char *>(reader.data()) + tileOffset(p, es), targetType,
                         channel->type(), p.width(), p.height(), f.pixelBytes, es, span.rowBytes,
                         std::int64_t(kSide) * es);
        }
    });
}

template <>
void tSetData<PixelPlane>(PixelPlane &plane, const Rect &rect, const void *src, unsigned rowBytes,
                          const PixelFormat &format)
{
    PlaneSpan span;
    if (!spanOf(plane, rect, rowBytes, format, span))
        return;
    const auto *base = static_cast<const unsigned char *>(src);
    forEachPiece(plane, rect, span, format, [&](const PixelFormat &f, int tile, const Rect &p, std::int64_t offset) {
        for (int k = 0; k < f.count; ++k) {
            const int c = f.entries[k].id;
            if (c == 0 || !plane.hasChannel(c))
                continue;
            const int j = f.indexOf[c];
            const int sourceType = f.entries[j].type;
            DataChannel *channel = plane.channelForWrite(c);
            const int es = channel->elementSize();
            DataChannel::TileReadWrite writer(channel, -1, DataChannel::TileReadWrite::kModeCheck);
            writer.switchTo(tile, p == channel->tileRect(tile) && convertible(channel->type(), sourceType));
            convertPiece(static_cast<unsigned char *>(writer.data()) + tileOffset(p, es), base + offset + f.offsets[j],
                         channel->type(), sourceType, p.width(), p.height(), es, f.pixelBytes,
                         std::int64_t(kSide) * es, span.rowBytes);
        }
    });
}

} // namespace Kesto::DataStorage
