/*
 * Converts pixels between a host image, in three sample depths with or without alpha, and the
 * four-byte pixels of the wire block. Both public functions pass through byLayout, which turns the
 * depth word and the alpha flag into one template instantiation, so the inner loops never test
 * either. The row loops then clip the window to the image, find the two start addresses of each
 * row and step along both. No state is kept between calls.
 */
#include "ofx/PixelPack.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Kesto::OFX {

std::optional<PixelDepth> pixel_depth_of(std::string_view word)
{
    if (word == kOfxBitDepthByte)
        return PixelDepth::Byte;
    if (word == kOfxBitDepthShort)
        return PixelDepth::Short;
    if (word == kOfxBitDepthFloat)
        return PixelDepth::Float;
    return std::nullopt;
}

int bytes_per_sample(PixelDepth depth)
{
    switch (depth) {
    case PixelDepth::Byte: return 1;
    case PixelDepth::Short: return 2;
    case PixelDepth::Float: return 4;
    }
    // Reached only by a value outside the three enumerators.
    return 0;
}

namespace {

// The part of the window that lies inside the image, or an empty one.
struct Span {
    int x1, y1, x2, y2;
    bool empty() const { return x1 >= x2 || y1 >= y2; }
};

// Ranges are half-open. Without overlap the result is inverted, not zero-sized: x from 0 to 10
// against 20 to 30 gives x1 = 20, x2 = 10, so callers test empty() before they compute a count.
Span clip(const OfxRectI& window, const OfxRectI& bounds)
{
    return Span{std::max(window.x1, bounds.x1), std::max(window.y1, bounds.y1), std::min(window.x2, bounds.x2),
                std::min(window.y2, bounds.y2)};
}

// Row y of the image at column x; addresses in ptrdiff_t, rows may go downward.
template <class T, int Samples> uint8_t* hostPixel(const HostImage& image, int x, int y)
{
    auto* base = static_cast<uint8_t*>(image.data);
    // A negative rowBytes needs no special case: with bounds.y1 = 10 and rowBytes = -400, row 12
    // starts 800 bytes before data.
    return base + ptrdiff_t(y - image.bounds.y1) * image.rowBytes +
           ptrdiff_t(x - image.bounds.x1) * Samples * ptrdiff_t(sizeof(T));
}

// Samples are read and written bytewise: a host's rows need not be aligned to them.
template <class T> T load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

template <class Byte> Byte* wirePixel(Byte* block, const OfxRectI& window, int x, int y)
{
    // Width and row come from the whole window, not the clipped span, so a clipped pixel keeps its
    // place in the block. For a window with y from 0 to 4, host row 3 is wire row 0 and host row 0
    // is wire row 3.
    const ptrdiff_t width = ptrdiff_t(window.x2) - window.x1;
    const ptrdiff_t row = ptrdiff_t(window.y2) - 1 - y;
    return block + (row * width + (x - window.x1)) * 4;
}

template <class T, int Samples> void packRows(const HostImage& image, const OfxRectI& window, uint8_t* out)
{
    const Span span = clip(window, image.bounds);
    if (span.empty())
        return;
    const int count = span.x2 - span.x1;
    for (int y = span.y1; y < span.y2; ++y) {
        // __restrict promises that the image and the block do not overlap; the caller has to keep
        // to that.
        const uint8_t* __restrict src = hostPixel<T, Samples>(image, span.x1, y);
        uint8_t* __restrict dst = wirePixel(out, window, span.x1, y);
        constexpr size_t kSize = sizeof(T);
        for (int i = 0; i < count; ++i, src += Samples * kSize, dst += 4) {
            // With three samples the load is not evaluated, since it would read past the pixel;
            // such pixels go out opaque.
            dst[0] = Samples == 4 ? pack_sample(load<T>(src + 3 * kSize)) : uint8_t(255);
            dst[1] = pack_sample(load<T>(src));
            dst[2] = pack_sample(load<T>(src + kSize));
            dst[3] = pack_sample(load<T>(src + 2 * kSize));
        }
    }
}

template <class T, int Samples> void unpackRows(const HostImage& image, const OfxRectI& window, const uint8_t* in)
{
    const Span span = clip(window, image.bounds);
    if (span.empty())
        return;
    const int count = span.x2 - span.x1;
    for (int y = span.y1; y < span.y2; ++y) {
        uint8_t* __restrict dst = hostPixel<T, Samples>(image, span.x1, y);
        const uint8_t* __restrict src = wirePixel(in, window, span.x1, y);
        constexpr size_t kSize = sizeof(T);
        for (int i = 0; i < count; ++i, src += 4, dst += Samples * kSize) {
            store(dst, unpack_sample<T>(src[1]));
            store(dst + kSize, unpack_sample<T>(src[2]));
            store(dst + 2 * kSize, unpack_sample<T>(src[3]));
            // With three samples a fourth store would land on the next pixel, or beyond the row's
            // last one.
            if constexpr (Samples == 4)
                store(dst + 3 * kSize, unpack_sample<T>(src[0]));
        }
    }
}

// Byte RGBA needs no scaling, only a rotation from A, R, G, B to R, G, B, A. This relies on
// little-endian order: bytes 40 10 20 30 (hex) load as 0x30201040, become 0x40302010 and are
// stored as 10 20 30 40.
template <> void unpackRows<uint8_t, 4>(const HostImage& image, const OfxRectI& window, const uint8_t* in)
{
    const Span span = clip(window, image.bounds);
    if (span.empty())
        return;
    const int count = span.x2 - span.x1;
    for (int y = span.y1; y < span.y2; ++y) {
        uint8_t* __restrict dst = hostPixel<uint8_t, 4>(image, span.x1, y);
        const uint8_t* __restrict src = wirePixel(in, window, span.x1, y);
        for (int i = 0; i < count; ++i) {
            uint32_t p;
            std::memcpy(&p, src + 4 * i, 4);
            p = p >> 8 | p << 24;
            std::memcpy(dst + 4 * i, &p, 4);
        }
    }
}

// One loop per depth and layout, chosen once per image.
template <template <class, int> class Body, class... Args>
bool byLayout(std::string_view depth, bool hasAlpha, Args&&... args)
{
    const std::optional<PixelDepth> d = pixel_depth_of(depth);
    if (!d)
        return false;
    switch (*d) {
    case PixelDepth::Byte: hasAlpha ? Body<uint8_t, 4>::run(args...) : Body<uint8_t, 3>::run(args...); break;
    case PixelDepth::Short: hasAlpha ? Body<uint16_t, 4>::run(args...) : Body<uint16_t, 3>::run(args...); break;
    case PixelDepth::Float: hasAlpha ? Body<float, 4>::run(args...) : Body<float, 3>::run(args...); break;
    }
    // True means the depth was supported, even when the window missed the image and no pixel was
    // touched.
    return true;
}

// A function template cannot be a template template argument, so these structs carry the row loops
// into byLayout.
template <class T, int Samples> struct Pack {
    static void run(const HostImage& image, const OfxRectI& window, uint8_t* out)
    {
        packRows<T, Samples>(image, window, out);
    }
};

template <class T, int Samples> struct Unpack {
    static void run(const HostImage& image, const OfxRectI& window, const uint8_t* in)
    {
        unpackRows<T, Samples>(image, window, in);
    }
};

} // namespace

bool packImageToWire(const HostImage& image, const OfxRectI& window, std::string_view depth, bool hasAlpha,
                     uint8_t* out)
{
    return byLayout<Pack>(depth, hasAlpha, image, window, out);
}

// The const covers only the HostImage record; the samples that its data points to are overwritten.
bool unpackWireToImage(const HostImage& image, const OfxRectI& window, std::string_view depth, bool hasAlpha,
                       const uint8_t* in)
{
    return byLayout<Unpack>(depth, hasAlpha, image, window, in);
}

} // namespace Kesto::OFX
