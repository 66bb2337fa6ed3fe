#pragma once

// Frames for the deformation and grain tests: planar 8-bit test frames, moved in and out of
// pixel planes with red, green and blue channels, and a scoped effect thread count.

#include "imaging/datastorage/ElementType.h"
#include "imaging/datastorage/PixelFormat.h"
#include "imaging/datastorage/PixelPlane.h"
#include "imaging/effect/EffectThreads.h"
#include "reference/ReferenceDeform.h"

#include <vector>

namespace Kesto::Testing {

// Sets the effect thread count for a scope; back to automatic at its end.
struct ThreadCountGuard
{
    explicit ThreadCountGuard(int n) { setEffectThreadCountForTesting(n); }
    ~ThreadCountGuard() { setEffectThreadCountForTesting(0); }
    ThreadCountGuard(const ThreadCountGuard &) = delete;
    ThreadCountGuard &operator=(const ThreadCountGuard &) = delete;
};

// A frame with no flat area and different values in the three channels.
inline int busySample(int c, int x, int y)
{
    return (x * 37 + y * 91 + c * 53 + (x * y) % 17) & 255;
}

inline Reference::Planes busyPlanes(int w, int h)
{
    Reference::Planes p;
    for (int c = 0; c < 3; ++c) {
        p[c].resize(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p[c][std::size_t(y) * w + x] = std::uint8_t(busySample(c, x, y));
    }
    return p;
}

inline DataStorage::PixelFormat rgbFormat()
{
    return DataStorage::PixelFormat({2, 3, 4}, DataStorage::kTypeU8);
}

inline DataStorage::PixelPlane planeFrom(const Reference::Planes &p, int w, int h)
{
    DataStorage::PixelPlane plane(rgbFormat(), Size {w, h});
    std::vector<std::uint8_t> interleaved(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
        for (int c = 0; c < 3; ++c)
            interleaved[i * 3 + c] = p[c][i];
    DataStorage::setData(plane, Rect {0, 0, w, h}, interleaved.data(), unsigned(w * 3),
                         rgbFormat());
    return plane;
}

inline Reference::Planes planesOf(const DataStorage::PixelPlane &plane)
{
    const int w = plane.width();
    const int h = plane.height();
    std::vector<std::uint8_t> interleaved(std::size_t(w) * h * 3);
    DataStorage::getData(plane, Rect {0, 0, w, h}, interleaved.data(), unsigned(w * 3),
                         rgbFormat());
    Reference::Planes p;
    for (int c = 0; c < 3; ++c) {
        p[c].resize(std::size_t(w) * h);
        for (std::size_t i = 0; i < p[c].size(); ++i)
            p[c][i] = interleaved[i * 3 + c];
    }
    return p;
}

} // namespace Kesto::Testing
