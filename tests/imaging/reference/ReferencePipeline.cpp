/*
 * Runs the whole effect on a four-channel 8-bit frame, one stage after another on full planes.
 * Sharpening, glow and fine detail work in float, then the tone curve is applied and the colours
 * are rounded to bytes. The later stages, from colorize to grain, each read the bytes left by the
 * one before, so their order affects the result. Alpha is set aside at the start, shown to the
 * tile tasks and written back unchanged.
 */
#include "reference/ReferencePipeline.h"

#include "imaging/datastorage/ScalarConvert.h"
#include "imaging/effect/ColorSteps.h"
#include "reference/ReferenceBlur.h"
#include "reference/ReferenceDeform.h"
#include "reference/ReferenceGrain.h"
#include "reference/ReferenceSharpen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Kesto::Reference {

namespace {

using Plane = std::vector<float>;

void glowPass(Plane &channel, int width, int height, bool inverting, float sigma, float d)
{
    channel = motionBlur(width, height, channel, inverting, sigma);
    if (d > 0.0f) {
        // Restores the range after the glow. With d = 1, k and m are 0.5 and s is 2: inverting
        // doubles values below 0.5 and turns the rest to 1, while the other mode zeroes values up
        // to 0.5 and maps 0.75 to 0.5. m stays above zero as long as d is below 2.
        const float k = 0.5f * d;
        const float m = 1.0f - k;
        const float s = 1.0f / m;
        for (float &v : channel) {
            if (inverting)
                v = m > v ? v * s : 1.0f;
            else
                v = v > k ? (v - k) * s : 0.0f;
        }
    }
}

std::uint8_t toByte(float v)
{
    const float t = v * 255.0f;
    // Rounds halves away from zero, so 0.5 gives 127.5 and then 128. The clamp comes after the
    // conversion, so t must fit in an int.
    const int i = t < 0.0f ? int(t - 0.5f) : int(t + 0.5f);
    return std::uint8_t(std::clamp(i, 0, 255));
}

// Colorize or saturation over the 64 x 64 tiles, each tile by one direct call of the task.
template<class Context, class Task>
void overTiles(Planes &planes, const std::vector<std::uint8_t> &alpha, int width, int height,
               Context context, bool (*task)(const Task &))
{
    // Four planes of 64 x 64 bytes. The row stride stays 64 for narrower tiles at the right edge,
    // whose unused columns keep bytes from earlier tiles.
    std::vector<std::uint8_t> tile(4 * 4096);
    for (int top = 0; top < height; top += 64)
        for (int left = 0; left < width; left += 64) {
            const int right = std::min(left + 64, width);
            const int bottom = std::min(top + 64, height);
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const std::size_t at = std::size_t(y) * width + x;
                    const int t = (y - top) * 64 + (x - left);
                    for (int c = 0; c < 3; ++c)
                        tile[std::size_t(c) * 4096 + t] = planes[c][at];
                    tile[3 * 4096 + t] = alpha[at];
                }
            // context is this function's own copy, so the caller's settings stay as they were.
            // Bounds are in frame coordinates, while the task's row range counts from the tile's
            // top.
            context.hasAlpha = true;
            context.left = left;
            context.top = top;
            context.right = right;
            context.bottom = bottom;
            context.red = tile.data();
            context.green = tile.data() + 4096;
            context.blue = tile.data() + 2 * 4096;
            context.alpha = tile.data() + 3 * 4096;
            task(Task {&context, 0, bottom - top});
            // Only the three colours are copied back; whatever a task does to the tile's alpha is
            // dropped.
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    for (int c = 0; c < 3; ++c)
                        planes[c][std::size_t(y) * width + x]
                            = tile[std::size_t(c) * 4096 + (y - top) * 64 + (x - left)];
        }
}

} // namespace

Frame8 filterFrame(const Frame8 &src, const FilterParams &p)
{
    const int W = src.width;
    const int H = src.height;
    const std::size_t N = std::size_t(W) * H;

    Plane r(N), g(N), b(N);
    std::vector<std::uint8_t> alpha(N);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::size_t i = std::size_t(y) * W + x;
            alpha[i] = src.at(x, y, 0);
            r[i] = float(src.at(x, y, 1)) * DataStorage::scalar::kInv255f;
            g[i] = float(src.at(x, y, 2)) * DataStorage::scalar::kInv255f;
            b[i] = float(src.at(x, y, 3)) * DataStorage::scalar::kInv255f;
        }

    // Radii scale with the diagonal so that the look does not depend on resolution. For a 4000 x
    // 3000 frame it is 5000, and a fractalRadius of 50 gives 0.5 * 5000 / 10 = 250 pixels.
    const float diag = std::sqrt(float(double(W) * W + double(H) * H));
    const float r1 = float(p.sharpSigma) / 100.0f * diag / 300.0f;
    const float a1 = float(p.sharpAmount) / 100.0f * 10.0f;
    const float s1 = float(p.sharpSaturation) / 100.0f * 10.0f;
    const float r2 = float(p.addSharpSigma) / 100.0f * diag / 300.0f;
    const float a2 = float(p.addSharpAmount) / 100.0f * 10.0f;
    const float g1 = float(p.fractalRadius) / 100.0f * diag / 10.0f;
    const float g2 = float(p.addFractalRadius) / 100.0f * diag / 10.0f;
    const float f1 = float(p.fineDetail) / 100.0f * 5.0f;
    const float f2 = float(p.addFineDetail) / 100.0f * 5.0f;
    const float d1 = float(p.darkLevel) / 100.0f;
    const float d2 = float(p.addDarkLevel) / 100.0f;

    // Saturation alone is enough to run this step, even with a radius below 0.1. The second
    // sharpening passes zero saturation and therefore always needs the radius.
    if (a1 > 0.0f && (s1 > 0.0f || r1 >= 0.1f))
        sharpen(r, g, b, W, H, r1, a1, s1);
    // Both glow passes run unconditionally, one channel at a time; a dark level of zero skips only
    // the range stretch.
    for (Plane *c : {&r, &g, &b})
        glowPass(*c, W, H, p.useInverting, g1, d1);
    if (f1 > 0.0f)
        fineDetail(r, g, b, W, H, f1);
    if (r2 >= 0.1f && a2 > 0.0f)
        sharpen(r, g, b, W, H, r2, a2, 0.0f);
    for (Plane *c : {&r, &g, &b})
        glowPass(*c, W, H, p.addUseInverting, g2, d2);
    if (f2 > 0.0f)
        fineDetail(r, g, b, W, H, f2);

    std::vector<float> table;
    const bool tone = p.brightness != 0 || p.contrast != 0;
    if (tone)
        buildToneCurve(p.brightness, p.contrast, 0.5f, table);
    Planes planes;
    const Plane *channels[3] = {&r, &g, &b};
    for (int c = 0; c < 3; ++c) {
        planes[c].resize(N);
        for (std::size_t i = 0; i < N; ++i) {
            float v = (*channels[c])[i];
            if (tone) {
                // The curve is read at indices 0 to 256 with linear interpolation: v = 0.3 gives t
                // = 76.8, so 0.2 of table[76] plus 0.8 of table[77]. v = 1 lands on 256 and is
                // taken directly, since k + 1 would lie past the last index used.
                const float t = v * 256.0f;
                const int k = int(t);
                if (k < 0)
                    v = table[0];
                else if (k >= 256)
                    v = table[256];
                else
                    v = (1.0f - (t - float(k))) * table[k] + (t - float(k)) * table[k + 1];
            }
            // Rounding happens after the curve, so the curve still sees full float precision.
            planes[c][i] = toByte(v);
        }
    }

    if (p.colorizeAmount > 0 && p.colorize) {
        const ColorizeTarget target = colorizeTarget(p.colorizeColor);
        ColorizeContext context;
        context.amount = p.colorizeAmount;
        context.targetHue = target.hue;
        context.targetSaturation = target.saturation;
        context.targetIntensity = target.intensity;
        overTiles(planes, alpha, W, H, context, &colorizeTask);
    }
    if (p.saturation != 0) {
        SaturateContext context;
        context.saturation = p.saturation;
        overTiles(planes, alpha, W, H, context, &saturateTask);
    }
    if (p.hueShiftLight != 0 || p.hueShiftDark != 0 || p.hueShiftTotal != 0)
        for (std::size_t i = 0; i < N; ++i)
            hueShiftPixel(planes[0][i], planes[1][i], planes[2][i], float(p.hueShiftLight),
                          float(p.hueShiftDark), float(p.hueShiftTotal));
    if (p.deformRefraction != 0)
        planes = deform(planes, W, H, p.deformRefraction, p.deformWavelen, p.deformSeed);
    // Grain comes after the deformation, so the noise pattern itself is not displaced.
    if (p.noiseAmount != 0)
        planes = applyGrain(planes, grainField(W, H, p.noiseSmooth, p.noiseAngle), p.noiseAmount);

    Frame8 out = flatFrame(W, H, 0, 0, 0, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::size_t i = std::size_t(y) * W + x;
            // Channel 0 holds alpha and channels 1 to 3 the colours, hence c + 1 below.
            out.at(x, y, 0) = alpha[i];
            for (int c = 0; c < 3; ++c)
                out.at(x, y, c + 1) = planes[c][i];
        }
    return out;
}

} // namespace Kesto::Reference
