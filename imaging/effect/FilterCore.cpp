#include "imaging/effect/FilterCoreDetail.h"

#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/MotionBlur.h"
#include "imaging/effect/WorkArea.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace Kesto {

namespace FilterCoreDetail {

DerivedValues deriveValues(const FilterParams &p, int srcWidth, int srcHeight)
{
    DerivedValues v;
    const std::int64_t sumOfSquares
        = std::int64_t(srcWidth) * srcWidth + std::int64_t(srcHeight) * srcHeight;
    v.diag = std::sqrt(float(sumOfSquares));
    v.r1 = float(p.sharpSigma) / 100.0f * v.diag / 300.0f;
    v.a1 = float(p.sharpAmount) / 100.0f * 10.0f;
    v.s1 = float(p.sharpSaturation) / 100.0f * 10.0f;
    v.r2 = float(p.addSharpSigma) / 100.0f * v.diag / 300.0f;
    v.a2 = float(p.addSharpAmount) / 100.0f * 10.0f;
    v.g1 = float(p.fractalRadius) / 100.0f * v.diag / 10.0f;
    v.g2 = float(p.addFractalRadius) / 100.0f * v.diag / 10.0f;
    v.f1 = float(p.fineDetail) / 100.0f * 5.0f;
    v.f2 = float(p.addFineDetail) / 100.0f * 5.0f;
    v.d1 = float(p.darkLevel) / 100.0f;
    v.d2 = float(p.addDarkLevel) / 100.0f;
    v.sharpen1 = v.a1 > 0.0f && (v.s1 > 0.0f || v.r1 >= 0.1f);
    v.sharpen2 = v.r2 >= 0.1f && v.a2 > 0.0f;
    v.tone = p.brightness != 0 || p.contrast != 0;
    v.colorize = p.colorizeAmount > 0 && p.colorize;
    v.saturation = p.saturation != 0;
    v.hueShift = p.hueShiftLight != 0 || p.hueShiftDark != 0 || p.hueShiftTotal != 0;
    v.deform = p.deformRefraction != 0;
    v.grain = p.noiseAmount != 0;
    return v;
}

void darkLevel(float *values, std::size_t count, float d, bool inverting)
{
    if (!(d > 0.0f))
        return;
    const float k = 0.5f * d;
    const float m = 1.0f - k;
    const float s = 1.0f / m;
    if (inverting) {
        for (std::size_t i = 0; i < count; ++i) {
            const float v = values[i];
            values[i] = m > v ? v * s : 1.0f;
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const float v = values[i];
            values[i] = v > k ? (v - k) * s : 0.0f;
        }
    }
}

float toneMap(float v, const float *table)
{
    const float t = v * 256.0f;
    // Values lie in [0, 1]; the guards only keep a NaN or a huge value from reaching the
    // int conversion, and give what the truncated index would.
    if (!(t > -1.0f))
        return table[0];
    if (t >= 256.0f)
        return table[256];
    const int i = int(t);
    if (i < 0)
        return table[0];
    const float f = t - float(i);
    return (1.0f - f) * table[i] + f * table[i + 1];
}

int eightBit(float v)
{
    const float t = v * 255.0f;
    // Beyond the int range (or NaN) the conversion is undefined; such values only stand
    // for "far outside", which the store clamps anyway.
    if (!(t > -2.0e9f))
        return t < 0.0f ? -2000000000 : 0;
    if (t > 2.0e9f)
        return 2000000000;
    return t < 0.0f ? int(t - 0.5f) : int(t + 0.5f);
}

void toneAndBytes(const float *values, std::uint8_t *bytes, std::size_t count,
                  const float *toneTable)
{
    for (std::size_t i = 0; i < count; ++i) {
        float v = values[i];
        if (toneTable)
            v = toneMap(v, toneTable);
        bytes[i] = std::uint8_t(std::clamp(eightBit(v), 0, 255));
    }
}

std::vector<RowRange> colourChunks(int threads, int rows)
{
    std::vector<RowRange> ranges;
    if (threads < 2 || rows < 32)
        return ranges;
    const unsigned chunk = (unsigned(threads) - 1u + unsigned(rows)) / unsigned(threads);
    if (chunk >= unsigned(rows))
        return ranges;
    for (unsigned first = 0; first < unsigned(rows); first += chunk)
        ranges.push_back({int(first), int(first + chunk)});
    return ranges;
}

void PlanarFrame::resize(int w, int h, bool withAlpha)
{
    width = w;
    height = h;
    const std::size_t n = count();
    for (std::vector<float> &plane : colour)
        plane.resize(n);
    luma.resize(n);
    bytes.resize(3 * n);
    alpha.resize(withAlpha ? n : 0);
}

namespace {

// Samples per block of the per-sample stages. The blocks are fixed, so the split never
// depends on the thread count (the stages are per sample anyway).
constexpr std::size_t kSampleBlock = 1 << 16;

// Runs body(begin, end) over [0, count) in blocks, on Qt's global pool when the effect has
// more than one thread.
void forSampleBlocks(std::size_t count, const std::function<void(std::size_t, std::size_t)> &body)
{
    const std::size_t blocks = (count + kSampleBlock - 1) / kSampleBlock;
    if (effectThreadCount() < 2 || blocks < 2) {
        body(0, count);
        return;
    }
    std::vector<std::size_t> starts(blocks);
    for (std::size_t b = 0; b < blocks; ++b)
        starts[b] = b * kSampleBlock;
    QtConcurrent::blockingMap(
        starts, [&](std::size_t begin) { body(begin, std::min(count, begin + kSampleBlock)); });
}

// One glow pass with its dark level, channel by channel. The plane is swapped with the
// work area's output buffer rather than copied.
void glowPass(WorkArea &wa, PlanarFrame &frame, bool inverting, float length, float dark)
{
    for (std::vector<float> &plane : frame.colour) {
        MotionBlur(wa, frame.width, frame.height, plane, wa.bufferOut, inverting, length);
        std::swap(plane, wa.bufferOut);
        darkLevel(plane.data(), frame.count(), dark, inverting);
    }
}

void toneAndBytesStage(const float *table, PlanarFrame &frame)
{
    const std::size_t n = frame.count();
    for (int c = 0; c < 3; ++c) {
        const float *values = frame.colour[std::size_t(c)].data();
        std::uint8_t *bytes = frame.bytePlane(c);
        forSampleBlocks(n, [&](std::size_t begin, std::size_t end) {
            toneAndBytes(values + begin, bytes + begin, end - begin, table);
        });
    }
}

} // namespace

void runSteps(WorkArea &wa, const FilterParams &p, PlanarFrame &frame)
{
    const DerivedValues dv = deriveValues(p, frame.width, frame.height);
    glowPass(wa, frame, p.useInverting, dv.g1, dv.d1);
    glowPass(wa, frame, p.addUseInverting, dv.g2, dv.d2);
    toneAndBytesStage(nullptr, frame);
}

} // namespace FilterCoreDetail

} // namespace Kesto
