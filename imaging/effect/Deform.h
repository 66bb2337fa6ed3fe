#pragma once

#include "imaging/datastorage/DataChannel.h"
#include "imaging/kernel/Geometry.h"

#include <cstdint>

namespace Kesto {

namespace DataStorage {
class PixelPlane;
}

// Seeded three-dimensional gradient noise on a lattice of period 256. The tables depend on
// the seed alone, so a seed gives the same noise on every frame and in every process.
class GradientNoise
{
public:
    // seed(s), then one octave with both factors 2.
    void init(int seed);
    // Fills the gradient and permutation tables from the generator started at seed.
    void seed(int seed);
    void setOctaves(int octaves, float amplitudeFactor, float frequencyFactor);

    // Noise at (x, y, z); 0 at every lattice point. The coordinates must be finite and
    // within the int range.
    float noise3(float x, float y, float z) const;
    // Sum of the octaves: noise3, then each further octave at frequencyFactor times the
    // coordinates, divided by a growing power of amplitudeFactor.
    float fractal(float x, float y, float z) const;

    float gradient[256][3] = {};
    std::int32_t perm[512] = {};
    float amplitudeFactor = 2.0f;
    float frequencyFactor = 2.0f;
    std::int32_t octaves = 1;
};

// Random access to the 8-bit samples of one channel through six cached tiles, for reads
// that wander a little around a moving point. Not shared between threads.
class TileCache6
{
public:
    static constexpr int kEntries = 6;

    TileCache6() = default;
    TileCache6(const TileCache6 &) = delete;
    TileCache6 &operator=(const TileCache6 &) = delete;

    // Frees all six entries and reads channel from now on.
    void attach(const DataStorage::DataChannel *channel);

    // Address of sample (x, y), which must lie inside the channel; the address stays valid
    // until the entry holding it is reloaded. A point outside the channel is a caller
    // error: debug builds assert, release builds return the address of a zero sample.
    const std::uint8_t *pixel(Point p);

    // Test seams: only tests call these.

    // The frame rectangle of an entry (empty while free), the entry that served the last
    // request, and the number of tile loads since attach.
    Rect entryRectForTesting(int entry) const { return m_entries[entry].rect; }
    int lastEntryForTesting() const { return m_last; }
    int loadCountForTesting() const { return m_loads; }

private:
    struct Entry
    {
        DataStorage::DataChannel::TileReadOnly reader {nullptr};
        Rect rect;
    };

    const std::uint8_t *load(int entry, Point p);

    Entry m_entries[kEntries];
    const DataStorage::DataChannel *m_channel = nullptr;
    int m_last = -1;
    int m_loads = 0;
};

// The deformation step: the 8-bit red, green and blue channels (ids 2, 3, 4) of dst are
// replaced by bilinear samples of a snapshot of themselves at positions displaced by the
// noise, for a source frame of size src. Refraction 0, a plane below 2 x 2, missing or
// non-8-bit channels and a wavelength that is not above 0 leave dst unchanged.
void makeDeform(DataStorage::PixelPlane &dst, Size src, int refraction, int wavelen, int seed);

// Rippled-glass displacement of a planar 8-bit frame: dst[c] receives the deformation of
// src[c] for the three colour channels, each width x height samples, row-major. src and
// dst must not overlap. Returns false, leaving dst untouched, when the step is skipped
// (refraction 0, a frame below 2 x 2, or a wavelength that is not above 0).
bool deformBuffers(const std::uint8_t *const src[3], std::uint8_t *const dst[3], int width,
                   int height, int refraction, int wavelen, int seed);

} // namespace Kesto
