/*
 * Sharpens three float planes by adding back the difference between each plane and an edge-keeping
 * smooth base. The base comes from guidedFilter, which takes six window means from mean and fits
 * each plane linearly to a guide, here the luminance. sharpen derives the window from its radius
 * and then applies either a plain per-channel mask or a mask in luma and chroma followed by a
 * saturation change. fineDetail runs the same filter with a fixed window. Planes are row-major,
 * and the planes of one call must have equal sizes, since loops over one index the others.
 */
#include "ReferenceSharpen.h"

#include "imaging/effect/ColorSteps.h"

#include <algorithm>

namespace Kesto::Reference {

namespace {

// The mean over each window of (2n + 1)^2 pixels clipped to the frame: the sums of the
// window's columns, then the sum of those, each added up afresh in double, where they are
// exact for samples of a window's magnitude, times the reciprocal of the pixel count; so
// only the rounding to float remains.
Image mean(const Image &v, int width, int height, int n)
{
    std::vector<double> columns(v.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0.0;
            for (int yy = std::max(y - n, 0); yy <= std::min(y + n, height - 1); ++yy)
                sum += double(v[std::size_t(yy) * width + x]);
            columns[std::size_t(y) * width + x] = sum;
        }
    Image out(v.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The window shrinks at the borders and the divisor with it: for n = 3 at x = 0 in a
            // frame 10 wide, x0 = 0 and x1 = 4, so a corner averages 4 x 4 = 16 pixels, not 49.
            const int x0 = std::max(x - n, 0), x1 = std::min(x + n, width - 1) + 1;
            const int y0 = std::max(y - n, 0), y1 = std::min(y + n, height - 1) + 1;
            double sum = 0.0;
            for (int xx = x0; xx < x1; ++xx)
                sum += columns[std::size_t(y) * width + xx];
            out[std::size_t(y) * width + x]
                = float(sum * (1.0 / (double(x1 - x0) * double(y1 - y0))));
        }
    return out;
}

Image times(const Image &a, const Image &b)
{
    Image out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        out[i] = a[i] * b[i];
    return out;
}

float clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

} // namespace

Image guidedFilter(const Image &I, const Image &p, int width, int height, int n, float eps)
{
    const Image meanI = mean(I, width, height, n);
    Image var = mean(times(I, I), width, height, n);
    // The difference of two rounded means can fall slightly below zero in a flat window. Clamping
    // before eps is added keeps the divisor at least eps, so a positive eps rules out division by
    // zero.
    for (std::size_t i = 0; i < var.size(); ++i)
        var[i] = std::max(var[i] - meanI[i] * meanI[i], 0.0f) + eps;
    const Image meanP = mean(p, width, height, n);
    const Image meanIP = mean(times(I, p), width, height, n);
    Image a(p.size()), b(p.size());
    // Each window gets the line p = a * I + b that fits it best. Where the guide is flat, a is
    // near 0 and b near the mean of p, which smooths; where its variance far exceeds eps, p
    // filtered by itself has a near 1 and keeps its edge.
    for (std::size_t i = 0; i < p.size(); ++i) {
        a[i] = (meanIP[i] - meanI[i] * meanP[i]) / var[i];
        b[i] = meanP[i] - a[i] * meanI[i];
    }
    const Image meanA = mean(a, width, height, n);
    const Image meanB = mean(b, width, height, n);
    Image q(p.size());
    for (std::size_t i = 0; i < q.size(); ++i)
        q[i] = clamp01(meanA[i] * I[i] + meanB[i]);
    return q;
}

Image luminance(const Image &r, const Image &g, const Image &b)
{
    Image y(r.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = 0.299f * r[i] + 0.587f * g[i] + 0.114f * b[i];
    return y;
}

void sharpen(Image &r, Image &g, Image &b, int width, int height, float radius, float amount,
             float boost)
{
    for (Image *c : {&r, &g, &b})
        for (float &v : *c)
            v = clamp01(v);
    // Below radius 0.1 the base stays equal to the channels, so the mask differences are zero; a
    // nonzero boost still changes luma and saturation.
    Image br = r, bg = g, bb = b;
    if (radius >= 0.1f) {
        const Image Y = luminance(r, g, b);
        // Radius 0.1 gives int(0.8) = 0, raised to 1; radius 0.5 gives int(2.0) = 2 and is kept.
        int n = int(3.0f * radius + 0.5f);
        if (n < 2)
            n = 1;
        const float eps = radius * radius;
        br = guidedFilter(Y, r, width, height, n, eps);
        bg = guidedFilter(Y, g, width, height, n, eps);
        bb = guidedFilter(Y, b, width, height, n, eps);
    }
    if (boost == 0.0f) {
        for (std::size_t i = 0; i < r.size(); ++i) {
            r[i] = clamp01(r[i] + (r[i] - br[i]) * amount);
            g[i] = clamp01(g[i] + (g[i] - bg[i]) * amount);
            b[i] = clamp01(b[i] + (b[i] - bb[i]) * amount);
        }
        return;
    }
    for (std::size_t i = 0; i < r.size(); ++i) {
        const float R = r[i], G = g[i], B = b[i];
        const float Y = 0.299f * R + 0.587f * G + 0.114f * B;
        const float Cb = -0.16874f * R - 0.33126f * G + 0.5f * B;
        const float Cr = 0.5f * R - 0.41869f * G - 0.08131f * B;
        const float Yb = 0.299f * br[i] + 0.587f * bg[i] + 0.114f * bb[i];
        const float Cbb = -0.16874f * br[i] - 0.33126f * bg[i] + 0.5f * bb[i];
        const float Crb = 0.5f * br[i] - 0.41869f * bg[i] - 0.08131f * bb[i];
        // Luma detail is scaled by amount but chroma detail by boost, so the two can be set apart.
        // Chroma is centred on 0, hence its clamp to [-0.5, 0.5].
        const float Y1 = clamp01(Y + (Y - Yb) * amount);
        const float Cb1 = std::min(std::max(Cb + (Cb - Cbb) * boost, -0.5f), 0.5f);
        const float Cr1 = std::min(std::max(Cr + (Cr - Crb) * boost, -0.5f), 0.5f);
        const float Y2 = Y1 * (1.0f - 0.215f * boost / 10.0f);
        const float R1 = clamp01(Y2 + 1.402f * Cr1) * 255.0f;
        const float G1 = clamp01(Y2 - 0.34414f * Cb1 - 0.71414f * Cr1) * 255.0f;
        const float B1 = clamp01(Y2 + 1.772f * Cb1) * 255.0f;
        float H, S, L;
        Kesto::rgbToHsl(R1, G1, B1, H, S, L);
        const float t = boost / 10.0f;
        // Blends S with its double, capped at 100. For boost 5, t = 0.5: S = 30 becomes 15 + 30 =
        // 45, and S = 80 becomes 40 + 50 = 90.
        const float S2 = std::max(S * (1.0f - t) + t * std::min(2.0f * S, 100.0f), 0.0f);
        float R2, G2, B2;
        Kesto::hslToRgb(H, S2, L, R2, G2, B2);
        r[i] = clamp01(R2 / 255.0f);
        g[i] = clamp01(G2 / 255.0f);
        b[i] = clamp01(B2 / 255.0f);
    }
}

void fineDetail(Image &r, Image &g, Image &b, int width, int height, float amount)
{
    // Taken once before the loop, so green and blue are still guided by the unsharpened luminance
    // after red has been overwritten.
    const Image Y = luminance(r, g, b);
    for (Image *c : {&r, &g, &b}) {
        const Image base = guidedFilter(Y, *c, width, height, 3, 0.01f);
        for (std::size_t i = 0; i < c->size(); ++i)
            (*c)[i] = clamp01((*c)[i] + ((*c)[i] - base[i]) * amount);
    }
}

} // namespace Kesto::Reference
