#pragma once

// Conversion between the host's images and the render server's pixel block: 8-bit
// A, R, G, B, rows top first, no padding.

#include "ofx/OfxApi.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Kesto::OFX {

enum class PixelDepth { Byte, Short, Float };

// The depth of an "OfxBitDepth..." word; nothing for any other.
std::optional<PixelDepth> pixel_depth_of(std::string_view word);
int bytes_per_sample(PixelDepth depth);

// A host image as OpenFX addresses it: `data` is the first sample of the bottom-left
// pixel of `bounds`, rows go upward `rowBytes` apart (negative when they go downward in
// memory).
struct HostImage {
    void* data = nullptr;
    int rowBytes = 0;
    OfxRectI bounds{0, 0, 0, 0};
};

// Writes the window of the source into `out`, which holds (x2 - x1) x (y2 - y1) wire
// pixels: host row y goes to wire row y2 - 1 - y. Only pixels inside the image's bounds
// are read; the others are left as `out` holds them. False for an unsupported depth.
bool packImageToWire(const HostImage& image, const OfxRectI& window, std::string_view depth, bool hasAlpha,
                     uint8_t* out);

// The reverse: wire row r goes to host row y2 - 1 - r; only pixels inside the image's
// bounds are written, and an image without alpha drops it.
bool unpackWireToImage(const HostImage& image, const OfxRectI& window, std::string_view depth, bool hasAlpha,
                       const uint8_t* in);

// One sample each way, exactly as the block carries it. Inline: they are the bodies of
// the conversion loops.
inline uint8_t pack_sample(uint8_t v)
{
    return v;
}

inline uint8_t pack_sample(uint16_t v)
{
    // (v x 255 + 32768) / 65535, with the division done by shifts; exact for every v.
    const uint32_t x = uint32_t(v) * 255u + 32768u;
    return uint8_t((x + 1u + (x >> 16)) >> 16);
}

inline uint8_t pack_sample(float v)
{
    // Clamped in floating point: NaN and values beyond an int must not reach the cast.
    const float scaled = v * 255.0f + 0.5f;
    if (!(scaled >= 1.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint8_t(scaled);
}

template <class T> T unpack_sample(uint8_t v);

template <> inline uint8_t unpack_sample<uint8_t>(uint8_t v)
{
    return v;
}

template <> inline uint16_t unpack_sample<uint16_t>(uint8_t v)
{
    return uint16_t(v * 257u);
}

template <> inline float unpack_sample<float>(uint8_t v)
{
    return float(v) / 255.0f;
}

} // namespace Kesto::OFX
