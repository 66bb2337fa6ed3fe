#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Kesto::bench {

// 1920 x 1080 pixels: a float channel and an ARGB8 frame are both this many bytes.
inline constexpr std::size_t kPixels1080p = 1920u * 1080u;
inline constexpr std::size_t kBytes1080p = kPixels1080p * 4u;

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

// A 64-byte aligned buffer, written once so that no page fault lands in a measurement.
inline std::unique_ptr<unsigned char[], FreeDeleter> touchedBuffer(std::size_t bytes, unsigned char fill = 0x5A)
{
    const std::size_t rounded = (bytes + 63) / 64 * 64;
    auto *p = static_cast<unsigned char *>(std::aligned_alloc(64, rounded));
    std::memset(p, fill, rounded);
    return std::unique_ptr<unsigned char[], FreeDeleter>(p);
}

} // namespace Kesto::bench
