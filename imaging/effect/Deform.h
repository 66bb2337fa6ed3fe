#pragma once

#include <cstdint>

namespace Kesto {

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

// Rippled-glass displacement of a planar 8-bit frame: dst[c] receives the deformation of
// src[c] for the three colour channels, each width x height samples, row-major. src and
// dst must not overlap. Returns false, leaving dst untouched, when the step is skipped
// (refraction 0, a frame below 2 x 2, or a wavelength that is not above 0).
bool deformBuffers(const std::uint8_t *const src[3], std::uint8_t *const dst[3], int width,
                   int height, int refraction, int wavelen, int seed);

} // namespace Kesto
