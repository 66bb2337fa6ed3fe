#include "imaging/effect/FilterCore.h"

#include "imaging/datastorage/PixelPlane.h"
#include "imaging/effect/FilterCoreDetail.h"

#include "imaging/effect/ColorSteps.h"
#include "imaging/effect/Deform.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/FrameRun.h"
#include "imaging/effect/Grain.h"
#include "imaging/effect/IdlePool.h"
#include "imaging/effect/MotionBlur.h"
#include "imaging/effect/RangeTasks.h"
#include "imaging/effect/Sharpen.h"
#include "imaging/effect/WorkArea.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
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

int workPlanesFor(std::size_t count)
{
    const std::size_t fit = kWorkPlaneBytes / (std::max<std::size_t>(count, 1) * sizeof(float));
    return int(std::clamp<std::size_t>(fit, 1, 3));
}

void PlanarFrame::resize(int w, int h, bool withAlpha)
{
    width = w;
    height = h;
    const std::size_t n = count();
    for (WorkVector<float> &plane : colour)
        growWarm(plane, n);
    // A pooled frame that served a larger frame keeps its planes' capacity in the planes
    // it still needs and gives the others back.
    work.resize(std::size_t(workPlanesFor(n)));
    for (WorkVector<float> &plane : work)
        growWarm(plane, n);
    growWarm(alpha, withAlpha ? n : 0);
}

namespace {

// Never destroyed: a lease may still be out while static destructors run.
IdlePool<PlanarFrame> &framePool()
{
    static IdlePool<PlanarFrame> *instance = new IdlePool<PlanarFrame>;
    return *instance;
}

} // namespace

PlanarFrameLease::PlanarFrameLease()
    : m_frame(framePool().take().release())
{
    if (!m_frame)
        m_frame = new PlanarFrame;
}

PlanarFrameLease::~PlanarFrameLease()
{
    framePool().give(std::unique_ptr<PlanarFrame>(m_frame));
}

void clearPlanarFramePool()
{
    framePool().clear();
}

std::size_t idlePlanarFrameCountForTesting()
{
    return framePool().idleCount();
}

namespace {

constexpr std::size_t kToneTableSize = 257;

// Samples per range, at least, of the per-sample stages: enough to outweigh handing a range
// to a thread. Every stage here is per sample, so the split never changes a result.
constexpr int kSampleBlock = 1 << 16;

void luminanceOf(PlanarFrame &frame)
{
    runRangeTasks(int(frame.count()), kSampleBlock, [&](int begin, int end) {
        computeLuminance(frame.colour[0].data() + begin, frame.colour[1].data() + begin,
                         frame.colour[2].data() + begin, frame.luma() + begin, end - begin);
    });
}

void unsharp(WorkVector<float> &plane, const float *base, float amount)
{
    runRangeTasks(int(plane.size()), kSampleBlock, [&](int begin, int end) {
        unsharpSpan(plane.data() + begin, base + begin, end - begin, amount);
    });
}

// Sharpen in place: an unsharp mask over a guided-filter base (the plane itself for
// radii below 0.1), with the colour boost when boost is not 0.
void sharpenStep(WorkArea &wa, PlanarFrame &frame, float radius, float amount, float boost)
{
    float *const planes[3] = {frame.colour[0].data(), frame.colour[1].data(),
                              frame.colour[2].data()};
    if (radius >= 0.1f) {
        luminanceOf(frame);
        guidedSharpenInPlace(wa, frame.width, frame.height, frame.luma(), planes,
                             sharpenBoxRadius(radius), radius * radius, amount, boost);
        return;
    }
    if (boost == 0.0f) {
        for (std::size_t c = 0; c < 3; ++c)
            unsharp(frame.colour[c], frame.colour[c].data(), amount);
        return;
    }
    // The base is the frame itself; each pixel reads its own values before writing them.
    runRangeTasks(int(frame.count()), kSampleBlock, [&](int begin, int end) {
        sharpenColourSpan(planes[0] + begin, planes[1] + begin, planes[2] + begin,
                          planes[0] + begin, planes[1] + begin, planes[2] + begin, end - begin,
                          amount, boost);
    });
}

void fineDetailStep(WorkArea &wa, PlanarFrame &frame, float amount)
{
    constexpr int kRadius = 3;
    float *const planes[3] = {frame.colour[0].data(), frame.colour[1].data(),
                              frame.colour[2].data()};
    luminanceOf(frame);
    guidedSharpenInPlace(wa, frame.width, frame.height, frame.luma(), planes, kRadius, 0.01f,
                         amount, 0.0f);
}

// One glow pass with its dark level. The channels go through the glow as many at a time as
// there are work planes (sharing the rotations); each colour plane is swapped with the work
// plane that received its glow rather than copied.
void glowPass(WorkArea &wa, PlanarFrame &frame, bool inverting, float length, float dark)
{
    const int group = int(frame.work.size());
    for (int c0 = 0; c0 < 3; c0 += group) {
        const int n = std::min(group, 3 - c0);
        std::array<const float *, 3> in {};
        std::array<float *, 3> out {};
        for (int k = 0; k < n; ++k) {
            in[std::size_t(k)] = frame.colour[std::size_t(c0 + k)].data();
            out[std::size_t(k)] = frame.work[std::size_t(k)].data();
        }
        MotionBlurChannels(wa, frame.width, frame.height, in.data(), out.data(), n, inverting,
                           length);
        for (int k = 0; k < n; ++k)
            std::swap(frame.colour[std::size_t(c0 + k)], frame.work[std::size_t(k)]);
    }
    for (WorkVector<float> &plane : frame.colour) {
        runRangeTasks(int(plane.size()), kSampleBlock, [&](int begin, int end) {
            darkLevel(plane.data() + begin, end - begin, dark, inverting);
        });
    }
}

// The tone table of the work area, rebuilt only when brightness or contrast changed since
// it was last built there.
const float *toneTableFor(WorkArea &wa, const FilterParams &p)
{
    const WorkArea::ToneKey key {p.brightness, p.contrast};
    if (wa.toneKey != key || wa.toneTable.size() != kToneTableSize) {
        buildToneCurve(p.brightness, p.contrast, 0.5f, wa.toneTable);
        wa.toneKey = key;
    }
    return wa.toneTable.data();
}

void toneAndBytesStage(const float *table, PlanarFrame &frame)
{
    const std::size_t n = frame.count();
    for (int c = 0; c < 3; ++c) {
        const float *values = frame.colour[std::size_t(c)].data();
        std::uint8_t *bytes = frame.bytePlane(c);
        runRangeTasks(int(n), kSampleBlock, [&](int begin, int end) {
            toneAndBytes(values + begin, bytes + begin, end - begin, table);
        });
    }
}

// One tile as the colour tasks see it.
struct TileView
{
    bool hasAlpha;
    int left, top, right, bottom;
    std::uint8_t *const *planes; // red, green, blue; row stride 64
    const std::uint8_t *alpha;
};

// Points the step's context at the tile and runs its tasks: one task per range of the chunk
// rule, on Qt's global pool while this thread waits, or one direct call when the rule does
// not split the tile.
template<class Task, class Context>
void runTileTasks(const TileView &tile, Context &context, bool (*body)(const Task &))
{
    context.hasAlpha = tile.hasAlpha;
    context.left = tile.left;
    context.top = tile.top;
    context.right = tile.right;
    context.bottom = tile.bottom;
    context.red = tile.planes[0];
    context.green = tile.planes[1];
    context.blue = tile.planes[2];
    context.alpha = tile.alpha;
    const int rows = tile.bottom - tile.top;
    const std::vector<RowRange> ranges = colourChunks(effectThreadCount(), rows);
    if (ranges.empty()) {
        body(Task {&context, 0, rows});
        return;
    }
    runSlots(int(ranges.size()), [&](int k) {
        const RowRange &r = ranges[std::size_t(k)];
        body(Task {&context, r.first, r.end});
    });
}

// Colorize and saturation over the 64 x 64 tiles of the frame, row-major. Each tile is
// gathered into tile-shaped buffers (row stride 64), worked on by its tasks and put back.
// Both steps are per pixel, so running the second right after the first on each tile
// gives what two sweeps would.
void colourTileSteps(const FilterParams &p, const DerivedValues &dv, PlanarFrame &frame)
{
    constexpr int kTile = 64;
    const int width = frame.width;
    const int height = frame.height;
    const bool hasAlpha = !frame.alpha.empty();
    std::vector<std::uint8_t> tile(4 * kTile * kTile);
    std::uint8_t *planes[3]
        = {tile.data(), tile.data() + kTile * kTile, tile.data() + 2 * kTile * kTile};
    std::uint8_t *alphaTile = tile.data() + 3 * kTile * kTile;

    ColorizeContext colorize;
    if (dv.colorize) {
        const ColorizeTarget target = colorizeTarget(p.colorizeColor);
        colorize.amount = p.colorizeAmount;
        colorize.targetHue = target.hue;
        colorize.targetSaturation = target.saturation;
        colorize.targetIntensity = target.intensity;
    }
    SaturateContext saturate;
    saturate.saturation = p.saturation;

    const int tilesX = (width + kTile - 1) / kTile;
    const int tilesY = (height + kTile - 1) / kTile;
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            const int left = tx * kTile;
            const int top = ty * kTile;
            const int right = std::min(left + kTile, width);
            const int bottom = std::min(top + kTile, height);
            const std::size_t span = std::size_t(right - left);
            auto framePos = [&](int row) {
                return std::size_t(top + row) * std::size_t(width) + std::size_t(left);
            };
            for (int row = 0; row < bottom - top; ++row) {
                for (int c = 0; c < 3; ++c)
                    std::copy_n(frame.bytePlane(c) + framePos(row), span, planes[c] + row * kTile);
                if (hasAlpha)
                    std::copy_n(frame.alpha.data() + framePos(row), span, alphaTile + row * kTile);
            }
            const TileView view {
                hasAlpha, left, top, right, bottom, planes, hasAlpha ? alphaTile : nullptr};
            if (dv.colorize)
                runTileTasks<s_taskColorize>(view, colorize, &colorizeTask);
            if (dv.saturation)
                runTileTasks<s_taskSaturate>(view, saturate, &saturateTask);
            for (int row = 0; row < bottom - top; ++row)
                for (int c = 0; c < 3; ++c)
                    std::copy_n(planes[c] + row * kTile, span, frame.bytePlane(c) + framePos(row));
        }
    }
}

void hueShiftStep(const FilterParams &p, PlanarFrame &frame)
{
    // Per pixel, so the order of visiting does not matter; rows are cut into fixed blocks.
    runRangeTasks(int(frame.count()), kSampleBlock, [&](int begin, int end) {
        hueShiftSpan(frame.bytePlane(0) + begin, frame.bytePlane(1) + begin,
                     frame.bytePlane(2) + begin, end - begin, float(p.hueShiftLight),
                     float(p.hueShiftDark), float(p.hueShiftTotal));
    });
}

void deformStep(const FilterParams &p, PlanarFrame &frame)
{
    const std::size_t n = frame.count();
    frame.snapshot.resize(3 * n);
    std::copy_n(frame.bytes(), 3 * n, frame.snapshot.begin());
    const std::uint8_t *const from[3]
        = {frame.snapshot.data(), frame.snapshot.data() + n, frame.snapshot.data() + 2 * n};
    std::uint8_t *const to[3] = {frame.bytePlane(0), frame.bytePlane(1), frame.bytePlane(2)};
    deformBuffers(from, to, frame.width, frame.height, p.deformRefraction, p.deformWavelen,
                  p.deformSeed);
}

void grainStep(WorkArea &wa, const FilterParams &p, PlanarFrame &frame)
{
    std::uint8_t *const rgb[3] = {frame.bytePlane(0), frame.bytePlane(1), frame.bytePlane(2)};
    // Also keeps the field in the work area's grain channel until its next frame.
    applyGrainBuffers(wa, rgb, frame.width, frame.height, p.noiseAmount, p.noiseSmooth,
                      p.noiseAngle);
}

} // namespace

void filterFrame(WorkArea &wa, const FilterParams &p, PlanarFrame &frame)
{
    qWarning("FilterCore(): dstRect = [(%d, %d),(%d x %d)]\n", 0, 0, frame.width, frame.height);
    runSteps(wa, p, frame);
    qWarning("FilterCore(): exit\n");
}

void runSteps(WorkArea &wa, const FilterParams &p, PlanarFrame &frame)
{
    const DerivedValues dv = deriveValues(p, frame.width, frame.height);
    if (dv.sharpen1)
        sharpenStep(wa, frame, dv.r1, dv.a1, dv.s1);
    glowPass(wa, frame, p.useInverting, dv.g1, dv.d1);
    if (dv.f1 > 0.0f)
        fineDetailStep(wa, frame, dv.f1);
    if (dv.sharpen2)
        sharpenStep(wa, frame, dv.r2, dv.a2, 0.0f);
    glowPass(wa, frame, p.addUseInverting, dv.g2, dv.d2);
    if (dv.f2 > 0.0f)
        fineDetailStep(wa, frame, dv.f2);
    toneAndBytesStage(dv.tone ? toneTableFor(wa, p) : nullptr, frame);
    if (dv.colorize || dv.saturation)
        colourTileSteps(p, dv, frame);
    if (dv.hueShift)
        hueShiftStep(p, frame);
    if (dv.deform)
        deformStep(p, frame);
    if (dv.grain)
        grainStep(wa, p, frame);
}

} // namespace FilterCoreDetail

namespace {

constexpr int kAlphaId = 13;
constexpr int kColourIds[3] = {2, 3, 4};

// Alpha from src, or opaque in the destination's element type when src has none. False
// for an alpha type that has no opaque value.
bool writeAlpha(const Detail::RectT<int> &rect, const DataStorage::PixelPlane &src,
                DataStorage::PixelPlane &dst)
{
    if (!dst.hasChannel(kAlphaId))
        return true;
    DataStorage::DataChannel *alpha = dst.channelForWrite(kAlphaId);
    if (src.hasChannel(kAlphaId)) {
        alpha->copy(*src.channel(kAlphaId), rect, Point {0, 0});
        return true;
    }
    const Detail::RectT<int> whole {0, 0, alpha->size().width, alpha->size().height};
    switch (alpha->type()) {
    case -3: {
        const float one = 1.0f;
        alpha->fill(whole, &one);
        return true;
    }
    case -2: {
        const std::uint16_t one = 65535;
        alpha->fill(whole, &one);
        return true;
    }
    case -1: {
        const std::uint8_t one = 255;
        alpha->fill(whole, &one);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool FilterCore(const FilterParams &params, const Detail::RectT<int> &rect,
                DataStorage::PixelPlane &src, DataStorage::PixelPlane &dst)
{
    using namespace FilterCoreDetail;
    using DataStorage::PixelFormat;

    // The 8-bit stage and the colour steps write bytes; nothing else may be touched.
    for (int id : kColourIds)
        if (dst.channelType(id) != -1)
            return false;
    if (rect != dst.rect() || src.size() != dst.size())
        return false;
    const int width = rect.width();
    const int height = rect.height();
    // The alpha is written even for a frame too small to filter, not for one too large.
    const FrameSize size = checkFrameSize(width, height);
    if (size == FrameSize::TooLarge)
        return false;
    if (!writeAlpha(rect, src, dst))
        return false;
    if (size != FrameSize::Fits)
        return false;

    FrameRun run(params, width, height, dst.hasChannel(kAlphaId));
    PlanarFrame &frame = run.frame();
    const unsigned floatRow = unsigned(width) * sizeof(float);
    for (int c = 0; c < 3; ++c) {
        // A channel that src lacks stays zero.
        WorkVector<float> &plane = frame.colour[std::size_t(c)];
        std::fill(plane.begin(), plane.end(), 0.0f);
        DataStorage::getData(src, rect, plane.data(), floatRow, PixelFormat({kColourIds[c]}, -3));
    }
    if (!frame.alpha.empty())
        DataStorage::getData(dst, rect, frame.alpha.data(), unsigned(width),
                             PixelFormat({kAlphaId}, -1));

    run.filter();

    for (int c = 0; c < 3; ++c)
        DataStorage::setData(dst, dst.rect(), frame.bytePlane(c), unsigned(width),
                             PixelFormat({kColourIds[c]}, -1));
    return true;
}

} // namespace Kesto
