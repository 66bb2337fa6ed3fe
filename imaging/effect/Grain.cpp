/*
 * Adds repeatable noise to the brightness of 8-bit RGB pixels. makeGrainField builds one float per
 * pixel in area.bufferIn, either straight from the generator or by filling a square, blurring it,
 * turning it onto the frame and rescaling it. The two entry points, one for tiled planes and one
 * for flat planar buffers, then copy the field to area.grainChannel and blend it in with
 * applyGrainPixels. The steps share the work area's buffers and overwrite them on each call, so
 * one WorkArea can serve only one call at a time.
 */
#include "imaging/effect/Grain.h"

#include "imaging/datastorage/DataChannel.h"
#include "imaging/datastorage/ElementType.h"
#include "imaging/datastorage/PixelPlane.h"
#include "imaging/effect/GaussianBlur.h"
#include "imaging/effect/RangeTasks.h"
#include "imaging/effect/RgbTile.h"
#include "imaging/effect/WorkArea.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

namespace Kesto {

namespace {

constexpr std::uint32_t kLcgMul = 214013u;
constexpr std::uint32_t kLcgAdd = 2531011u;

// round(v) (half away from zero) clamped to 0..255, without the library call: for v in
// (0, 254.5) the fraction v - int(v) is exact, so comparing it with 0.5 rounds exactly.
inline std::uint8_t toByte(float v)
{
    // The negated test also catches NaN, which gives 0 and never reaches the int conversion.
    if (!(v > 0.0f))
        return 0;
    if (v >= 254.5f)
        return 255;
    // v is positive here, so truncation is floor: 127.5 gives i = 127 and fraction 0.5, hence 128.
    const int i = int(v);
    return std::uint8_t(v - float(i) >= 0.5f ? i + 1 : i);
}

// sample / 255 for every 8-bit sample.
struct UnitTable
{
    UnitTable()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = float(i) / 255.0f;
    }
    float value[256];
};

// Only read once constructed, so parallel ranges share it without a lock.
const UnitTable s_unit;

} // namespace

std::uint32_t grainStateAfter(std::uint64_t n)
{
    // x -> a x + c applied n times is x -> A x + C; square the map for each bit of n.
    std::uint32_t accMul = 1u;
    // 1 and 0 form the identity map, so n = 0 returns the start state 0.
    std::uint32_t accAdd = 0u;
    std::uint32_t mul = kLcgMul;
    std::uint32_t add = kLcgAdd;
    while (n != 0) {
        if (n & 1u) {
            // For n = 3 the first bit gives the map (a, c) and the second (a^3, (a^2 + a + 1) c),
            // which is three plain steps. Unsigned wrap-around supplies the modulus 2^32.
            accMul = mul * accMul;
            accAdd = mul * accAdd + add;
        }
        // Applying the map twice gives a(ax + c) + c = a^2 x + (a + 1) c. add needs the old mul,
        // so it must be updated before mul is squared.
        add = (mul + 1u) * add;
        mul = mul * mul;
        n >>= 1;
    }
    return accAdd; // started from x = 0
}

void fillGrain(float *dst, int rows, int rowLength)
{
    // Checked before the casts, since a negative size would become a huge std::size_t.
    if (rows <= 0 || rowLength <= 0)
        return;
    const std::size_t length = std::size_t(rowLength);
    runRangeTasks(rows, 16, [dst, length](int r0, int r1) {
        // The loop steps before it writes, so a range starts from the state left by all earlier
        // samples: with r0 = 16 and rows of 100, the state after 1600 steps, and out[0] gets step
        // 1601.
        std::uint32_t x = grainStateAfter(std::uint64_t(r0) * length);
        float *out = dst + std::size_t(r0) * length;
        const std::size_t n = std::size_t(r1 - r0) * length;
        for (std::size_t i = 0; i < n; ++i) {
            x = x * kLcgMul + kLcgAdd;
            out[i] = grainValue(x);
        }
    });
}

void turnGrain(const float *square, int side, float *field, int width, int height, int angle)
{
    const float theta = float(double(angle) * 0.017453292519943295);
    const float cs = std::cos(theta);
    const float sn = std::sin(theta);
    const float c = float(side - 1) * 0.5f;
    const float cx = float(width) * 0.5f;
    const float cy = float(height) * 0.5f;
    const int last = side - 1;
    const std::size_t stride = std::size_t(side);
    runRangeTasks(height, 8, [=](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float ry = float(y) - cy;
            float *out = field + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x) {
                const float rx = float(x) - cx;
                // Maps each output pixel back into the square, so no output pixel is missed. At 90
                // degrees u is about c + ry and v about c - rx: going down the field walks along a
                // row of the square, and streaks along rows come out vertical.
                const float u = rx * cs + c + ry * sn;
                const float v = c - rx * sn + ry * cs;
                const int iu = int(u);
                const int iv = int(v);
                // u and v may reach exactly m (= side - 1); the neighbour beyond it carries
                // weight 0, but is clamped so it is never read from outside the square.
                const std::size_t u0 = std::size_t(std::min(std::max(iu, 0), last));
                const std::size_t u1 = std::size_t(std::min(std::max(iu + 1, 0), last));
                const std::size_t v0 = std::size_t(std::min(std::max(iv, 0), last));
                const std::size_t v1 = std::size_t(std::min(std::max(iv + 1, 0), last));
                // The weights use the unclamped indices, so each pair still sums to 1 at the
                // border: at u = m, wu0 is 1 and wu1 is 0.
                const float wu0 = float(iu + 1) - u;
                const float wu1 = u - float(iu);
                const float wv0 = float(iv + 1) - v;
                const float wv1 = v - float(iv);
                out[x] = square[v0 * stride + u0] * wu0 * wv0 + square[v0 * stride + u1] * wu1 * wv0
                    + square[v1 * stride + u0] * wu0 * wv1 + square[v1 * stride + u1] * wu1 * wv1;
            }
        }
    });
}

void normaliseGrain(float *field, std::size_t count)
{
    if (count == 0)
        return;
    // Rows of 4096 values keep the range count within int for any frame.
    constexpr std::size_t kRow = 4096;
    // Rounded up, so 10000 values make 3 rows; the std::min below ends the last one at count.
    const int rows = int((count + kRow - 1) / kRow);
    float mn = 1.0f;
    float mx = -1.0f;
    std::mutex lock;
    runRangeTasks(rows, 16, [&](int r0, int r1) {
        const std::size_t b = std::size_t(r0) * kRow;
        const std::size_t e = std::min(count, std::size_t(r1) * kRow);
        float lo = 1.0f;
        float hi = -1.0f;
        for (std::size_t i = b; i < e; ++i) {
            lo = std::min(lo, field[i]);
            hi = std::max(hi, field[i]);
        }
        // Each range scans into its own lo and hi and takes the lock once to merge them.
        const std::lock_guard<std::mutex> guard(lock);
        mn = std::min(mn, lo);
        mx = std::max(mx, hi);
    });
    // An all-zero field would divide by zero; it stays zero instead.
    const float factor = 1.0f / std::max(std::max(mx, -mn), FLT_MIN);
    // One factor for both signs keeps zero at zero: extremes of -0.2 and 0.05 give factor 5 and
    // become -1 and 0.25. It needs the extremes of every range, hence the second pass.
    runRangeTasks(rows, 16, [=](int r0, int r1) {
        const std::size_t e = std::min(count, std::size_t(r1) * kRow);
        for (std::size_t i = std::size_t(r0) * kRow; i < e; ++i)
            field[i] *= factor;
    });
}

bool makeGrainField(WorkArea &area, int width, int height, int smooth, int angle)
{
    if (!WorkArea::frameFits(width, height))
        return false;
    const float sigmaBase = float(smooth) / 100.0f * 8.0f;
    // Only the buffers the grain uses: the field, and the square with its blur's scratch
    // when the field is smoothed.
    area.bufferIn.resize(std::size_t(width) * std::size_t(height));
    if (sigmaBase > 0.0f) {
        const std::size_t side = std::size_t(squareSide(width, height));
        area.squareA.resize(side * side);
        area.squareB.resize(side * side);
    }
    float *field = area.bufferIn.data();
    // A negative smoothing falls back to the plain field rather than leaving a stale one.
    if (!(sigmaBase > 0.0f)) {
        fillGrain(field, height, width);
        return true;
    }
    const int side = int(squareSide(width, height));
    float *square = area.squareB.data();
    fillGrain(square, side, side);
    BlurWorkspace workspace;
    workspace.init(side, side, BlurRect {});
    const std::uint8_t enabled[1] = {1};
    // Blurs in place, with squareB as source and result. The two sigmas differ to make streaks:
    // smooth = 50 gives sigmaBase 4, so 8 and 0 are passed.
    gaussianBlurFloat(square, side, square, side, 1, enabled, 2.0f * sigmaBase, 0.0f,
                      area.squareA.data(), workspace, BlurRect {0, 0, side, side}, side, side,
                      nullptr, false, -1);
    workspace.release();
    turnGrain(square, side, field, width, height, angle);
    // Averaging in the blur and the bilinear turn shrinks the noise, so the peak is restored last.
    // The plain field above skips this.
    normaliseGrain(field, std::size_t(width) * std::size_t(height));
    return true;
}

void applyGrainPixels(std::uint8_t *red, std::uint8_t *green, std::uint8_t *blue,
                      const float *field, int count, float amount)
{
    for (int i = 0; i < count; ++i) {
        const float r = s_unit.value[red[i]];
        const float g = s_unit.value[green[i]];
        const float b = s_unit.value[blue[i]];
        const float y = 0.299f * r + 0.587f * g + 0.114f * b;
        const float cb = -0.16874f * r - 0.33126f * g + 0.5f * b;
        const float cr = 0.5f * r - 0.41869f * g - 0.08131f * b;
        const float dark = 1.0f - y;
        // The weight is 0 at black and white and peaks at 0.3456 for y = 0.6. At y = 0.5, a field
        // value of 0.2 and amount 0.5 add 0.03125, about 8 levels of 255.
        const float y2 = y + field[i] * 10.0f * (y * y * y) * (dark * dark) * amount;
        // cb and cr come from the pixel before the grain, and only y2 changes. toByte clamps sums
        // that leave 0..255.
        red[i] = toByte((y2 + 1.402f * cr) * 255.0f);
        green[i] = toByte((y2 - 0.34414f * cb - 0.71414f * cr) * 255.0f);
        blue[i] = toByte((y2 + 1.772f * cb) * 255.0f);
    }
}

void keepGrainField(DataStorage::DataChannel &channel, const float *field, int width, int height)
{
    const Size size {width, height};
    // A channel of the right size but another element type is replaced too, since the field is
    // written as floats.
    if (channel.size() != size || channel.type() != DataStorage::kTypeF32) {
        DataStorage::DataChannel fresh(size, DataStorage::kTypeF32);
        channel.swap(fresh);
    }
    DataStorage::setData(channel, Rect {0, 0, width, height}, field,
                         unsigned(std::size_t(width) * sizeof(float)));
}

void applyGrain(WorkArea &area, DataStorage::PixelPlane &dst, int amount, int smooth, int angle)
{
    using DataStorage::DataChannel;
    const int width = dst.width();
    const int height = dst.height();
    // The channel check comes first, so an unsuitable plane costs no field computation.
    if (!hasRgb8(dst, "applyGrain") || !makeGrainField(area, width, height, smooth, angle))
        return;
    // Read only after makeGrainField has sized and filled the buffer.
    const float *field = area.bufferIn.data();
    keepGrainField(area.grainChannel, field, width, height);

    DataChannel *out[3];
    rgbChannelsForWrite(dst, out);
    const float a = float(amount) / 100.0f;
    runRangeTasks(out[0]->tileCount(), 4, [&](int t0, int t1) {
        for (int t = t0; t < t1; ++t) {
            RgbTile tile(out, t);
            if (!tile.isValid())
                continue;
            const Rect &r = tile.rect;
            for (int y = r.top; y < r.bottom; ++y) {
                // Tile rows lie kTileSide samples apart, but field rows lie width apart and use
                // frame coordinates: at width 1000, pixel (256, 300) takes field[300256].
                const std::size_t o = std::size_t(y - r.top) * DataChannel::kTileSide;
                applyGrainPixels(tile.data[0] + o, tile.data[1] + o, tile.data[2] + o,
                                 field + std::size_t(y) * std::size_t(width) + std::size_t(r.left),
                                 r.right - r.left, a);
            }
        }
    });
}

bool applyGrainBuffers(WorkArea &area, std::uint8_t *const rgb[3], int width, int height,
                       int amount, int smooth, int angle)
{
    // On failure the pixels and the kept grain channel stay as they were.
    if (!makeGrainField(area, width, height, smooth, angle))
        return false;
    const float a = float(amount) / 100.0f;
    const float *field = area.bufferIn.data();
    keepGrainField(area.grainChannel, field, width, height);
    const std::size_t w = std::size_t(width);
    runRangeTasks(height, 8, [=](int y0, int y1) {
        const std::size_t o = std::size_t(y0) * w;
        // Rows follow each other without padding in the planes and the field, so a whole range of
        // rows is processed as one run of pixels.
        applyGrainPixels(rgb[0] + o, rgb[1] + o, rgb[2] + o, field + o,
                         int(std::size_t(y1 - y0) * w), a);
    });
    return true;
}

} // namespace Kesto
