#pragma once

// The pipeline's own small stages, apart from the step functions it calls: the values it
// derives from the record, the dark-level map, the tone and 8-bit stage and the way the
// colour steps split a tile over threads. Internal to the effect; the tests check each
// stage on its own.

#include "imaging/effect/FilterParams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/effect/WorkArea.h"

namespace Kesto::FilterCoreDetail {

// The smallest frame side the effect filters.
constexpr int kMinFrameSide = 10;

// Everything the pipeline derives from a clamped record and the source size, computed in
// float in the order the formulas are written.
struct DerivedValues
{
    float diag = 0.0f;
    float r1 = 0.0f, a1 = 0.0f, s1 = 0.0f; // sharpen 1: radius, amount, colour boost
    float r2 = 0.0f, a2 = 0.0f; // sharpen 2
    float g1 = 0.0f, g2 = 0.0f; // glow lengths
    float f1 = 0.0f, f2 = 0.0f; // fine-detail amounts
    float d1 = 0.0f, d2 = 0.0f; // dark levels
    bool sharpen1 = false;
    bool sharpen2 = false;
    bool tone = false;
    bool colorize = false;
    bool saturation = false;
    bool hueShift = false;
    bool deform = false;
    bool grain = false;
};

DerivedValues deriveValues(const FilterParams &params, int srcWidth, int srcHeight);

// Cuts the lowest 0.5 d of the range (the highest when inverting) and stretches the rest
// back to [0, 1]. Does nothing for d <= 0.
void darkLevel(float *values, std::size_t count, float d, bool inverting);

// The tone table (257 entries) read by linear interpolation at v x 256.
float toneMap(float v, const float *table);

// v x 255 rounded half away from zero, as an int (not clamped).
int eightBit(float v);

// The tone and 8-bit stage of one channel: every value through the tone table when one is
// given, then to 8 bits (clamped to 0..255, which values in [0, 1] never need).
void toneAndBytes(const float *values, std::uint8_t *bytes, std::size_t count,
                  const float *toneTable);

// A range of rows of one tile, relative to its top; end may pass the tile.
struct RowRange
{
    int first;
    int end;
    bool operator==(const RowRange &o) const { return first == o.first && end == o.end; }
};

// How colorize and saturation split a tile of the given height over threads: an empty
// list means one direct call over all rows.
std::vector<RowRange> colourChunks(int threads, int rows);

// The frame as the steps see it: planar channels of width x height samples. The float
// colour planes carry the two glow passes and are sharpened in place. The work planes take,
// in turn, the luminance that guides the guided filters, the glow outputs (a glow writes
// into work planes and the planes are swapped with the colour planes it read) and, from the
// 8-bit stage on, the bytes that the colour steps, the deformation and the grain work on in
// place. Fewer work planes make large frames lighter: the glow then runs on fewer channels
// at a time, with the same result.
struct PlanarFrame
{
    int width = 0;
    int height = 0;
    std::array<WorkVector<float>, 3> colour; // red, green, blue in [0, 1]
    std::vector<WorkVector<float>> work; // 1 to 3 planes of N floats
    std::vector<std::uint8_t> snapshot; // 3 x N: the deformation's source
    WorkVector<std::uint8_t> alpha; // N, or empty when the destination has none

    std::size_t count() const { return std::size_t(width) * std::size_t(height); }
    float *luma() { return work[0].data(); }
    // 3 x N bytes, red, green, blue, inside the first work plane (4 x N bytes).
    std::uint8_t *bytes() { return reinterpret_cast<std::uint8_t *>(work[0].data()); }
    std::uint8_t *bytePlane(int c) { return bytes() + std::size_t(c) * count(); }
    // Sizes every buffer for a width x height frame; alpha only when withAlpha.
    void resize(int w, int h, bool withAlpha);
};

// Work planes of a frame of count samples: as many as fit kWorkPlaneBytes, at least one and
// at most three (every glow channel at once): three for 1920 x 1080 and 2560 x 1440, two
// for 3840 x 2160 and 4096 x 2160, one for 5120 x 2880 and larger frames.
constexpr std::size_t kWorkPlaneBytes = std::size_t(72) << 20;
int workPlanesFor(std::size_t count);

// Holds a planar frame for one render. Frames are kept for their capacity like the work
// areas, so a render on a fresh thread finds its buffers allocated and touched.
class PlanarFrameLease
{
public:
    PlanarFrameLease();
    ~PlanarFrameLease();
    PlanarFrameLease(const PlanarFrameLease &) = delete;
    PlanarFrameLease &operator=(const PlanarFrameLease &) = delete;

    PlanarFrame &operator*() const { return *m_frame; }
    PlanarFrame *operator->() const { return m_frame; }

private:
    PlanarFrame *m_frame;
};

// Frees the idle planar frames, so the next render allocates and faults in its buffers as
// a fresh process would (benchmarks of the first frame).
void clearPlanarFramePool();
// Planar frames the pool holds for later renders (tests only).
std::size_t idlePlanarFrameCountForTesting();


// Runs every step after the import on a frame of at least 10 x 10 whose float colour
// planes (and alpha, when present) are filled: both passes of sharpen, glow, dark level
// and fine detail, the tone and 8-bit stage, colorize, saturation, hue shifts,
// deformation and grain. The result is in frame.bytes().
void runSteps(WorkArea &wa, const FilterParams &params, PlanarFrame &frame);

// runSteps between the two progress lines of the effect's log.
void filterFrame(WorkArea &wa, const FilterParams &params, PlanarFrame &frame);

} // namespace Kesto::FilterCoreDetail
