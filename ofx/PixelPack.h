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

// One sample each way, exactly as the block carries it.
uint8_t pack_sample(uint8_t v);
uint8_t pack_sample(uint16_t v);
uint8_t pack_sample(float v);
template <class T> T unpack_sample(uint8_t v);

} // namespace Kesto::OFX
