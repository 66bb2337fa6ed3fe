#include "imaging/effect/ColorSteps.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace Kesto {

namespace {

// Float constants, so the sector arithmetic stays in float throughout.
constexpr float kPiOver3 = 1.04719755f;
constexpr float kTwoPiOver3 = 2.09439510f;
constexpr float kFourPiOver3 = 4.18879020f;
constexpr float kTwoPi = 6.28318531f;

inline float clamp01(float v)
{
    // NaN lands on 0, so a broken input never leaks into a table or a sample.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// Rounds half away from zero and clamps to 0..255. Every negative value rounds to 0 or
// below and every value of 255 or more to 255 or more, so the clamp can come first.
inline std::uint8_t toByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return std::uint8_t(int(v + 0.5f));
}

// One wrap brings every hue the effect produces into [0, 360]; anything further out (only
// from out-of-range input) is reduced fully so the result stays finite.
inline float wrapDegrees(float h)
{
    if (h < 0.0f)
        h += 360.0f;
    if (h > 360.0f)
        h -= 360.0f;
    if (h < 0.0f || h > 360.0f) {
        h = std::fmod(h, 360.0f);
        if (h < 0.0f)
            h += 360.0f;
    }
    return h;
}

inline float sectorRatio(float h)
{
    return std::cos(h) / std::cos(kPiOver3 - h);
}

// HSI hue in radians of a non-grey colour (d2 = D > 0).
inline float hsiHue(float r, float g, float b, float d2)
{
    float t = (2.0f * r - g - b) / std::sqrt(d2);
    t = std::min(std::max(t, -1.0f), 1.0f);
    const float theta = std::acos(t);
    return b > g ? kTwoPi - theta : theta;
}

inline float hslComponent(float h, float m1, float m2)
{
    h = wrapDegrees(h);
    if (h < 60.0f)
        return m1 + (m2 - m1) * h / 60.0f;
    if (h < 180.0f)
        return m2;
    if (h < 240.0f)
        return m1 + (m2 - m1) * (4.0f - h / 60.0f);
    return m1;
}

// Calls fn(index, r, g, b) with the samples / 255 for every pixel of rows [first, end) of
// the task's tile (end clamped to the tile's height, columns to its width) whose alpha is
// not 0 when the context has alpha.
template <typename Context, typename Fn>
void forEachTaskPixel(const Context &c, int first, int end, const Fn &fn)
{
    const int width = std::min(c.right - c.left, 64);
    const int height = std::min(c.bottom - c.top, 64);
    first = std::max(first, 0);
    end = std::min(end, height);
    const bool checkAlpha = c.hasAlpha && c.alpha;
    for (int y = first; y < end; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = y * 64 + x;
            if (checkAlpha && c.alpha[i] == 0)
                continue;
            fn(i, float(c.red[i]) / 255.0f, float(c.green[i]) / 255.0f,
               float(c.blue[i]) / 255.0f);
        }
    }
}

} // namespace

void buildToneCurve(std::int32_t brightness, std::int32_t contrast, float pivot,
                    std::vector<float> &table)
{
    // A pivot at 0 or 1 would divide by zero; the pipeline always passes 0.5.
    const float p = std::min(std::max(pivot, 1e-6f), 1.0f - 1e-6f);
    const float b = float(brightness) / 100.0f;
    const float c = float(contrast) / 100.0f;
    const float gamma = c >= 0.0f ? 2.0f * c + 1.0f : 1.0f / (1.0f - 2.0f * c);
    table.resize(257);
    for (int i = 0; i <= 256; ++i) {
        const float x = float(i) * 0.00390625f;
        float y = x;
        if (contrast != 0) {
            if (x > p)
                y = 1.0f - (1.0f - p) * std::pow((1.0f - x) / (1.0f - p), gamma);
            else
                y = p * std::pow(x / p, gamma);
        }
        if (brightness != 0) {
            if (b >= 0.0f)
                y = y + std::sqrt(y) * b * (1.0f - y);
            else
                y = y + std::sqrt(1.0f - y) * b * y;
        }
        table[std::size_t(i)] = clamp01(y);
    }
}

void buildToneCurve(ToneRecord &tone, float pivot)
{
    buildToneCurve(tone.brightness, tone.contrast, pivot, tone.table);
}

void rgbToHsl(float R, float G, float B, float &H, float &S, float &L)
{
    const float mn = std::min(std::min(R, G), B);
    const float mx = std::max(std::max(R, G), B);
    const float d = mx - mn;
    L = 10.0f * (mn + mx) / 51.0f;
    H = 0.0f;
    S = 0.0f;
    if (!(d > 0.0f))
        return;
    // Both denominators are positive for samples in 0..255; only input outside that range
    // can make them vanish, and such a colour counts as fully saturated.
    const float den = L < 50.0f ? mn + mx : 510.0f - mn - mx;
    S = den > 0.0f ? 100.0f * d / den : 100.0f;
    // The +180 offsets cancel in the differences below but shape their last bits.
    const float rc = (mx - R) * 60.0f / d + 180.0f;
    const float gc = (mx - G) * 60.0f / d + 180.0f;
    const float bc = (mx - B) * 60.0f / d + 180.0f;
    const bool redMax = std::fabs(R - mx) < 1e-4f;
    const bool greenMax = std::fabs(G - mx) < 1e-4f;
    if (redMax || greenMax)
        H = greenMax ? 120.0f + rc - bc : bc - gc;
    if (std::fabs(B - mx) < 1e-4f)
        H = gc + 240.0f - rc;
    if (H < 0.0f)
        H += 360.0f;
    if (H > 360.0f)
        H -= 360.0f;
}

void hslToRgb(float H, float S, float L, float &R, float &G, float &B)
{
    if (S == 0.0f) {
        R = G = B = L * 255.0f / 100.0f;
        return;
    }
    // Percent times percent; the final 0.0255 brings them to 0..255.
    const float m2 = L < 50.0f ? (S + 100.0f) * L : 100.0f * L + 100.0f * S - S * L;
    const float m1 = 200.0f * L - m2;
    R = hslComponent(H + 120.0f, m1, m2) * 0.0255f;
    G = hslComponent(H, m1, m2) * 0.0255f;
    B = hslComponent(H - 120.0f, m1, m2) * 0.0255f;
}

ColorizeTarget colorizeTarget(float r, float g, float b)
{
    ColorizeTarget t;
    t.intensity = (r + g + b) / 3.0f;
    const float mn = std::min(std::min(r, g), b);
    t.saturation = mn > 0.0f ? 1.0f - mn / t.intensity : 1.0f;
    const float d2 = 2.0f * ((r - g) * (r - g) + (r - b) * (r - b) + (g - b) * (g - b));
    t.hue = d2 == 0.0f ? -2.0f : hsiHue(r, g, b, d2);
    return t;
}

ColorizeTarget colorizeTarget(const QColor &color)
{
    return colorizeTarget(float(color.redF()), float(color.greenF()), float(color.blueF()));
}

void hsiToRgb(float H, float S, float I, float &r, float &g, float &b)
{
    if (H <= kTwoPiOver3) {
        b = I * (1.0f - S);
        r = I * (1.0f + S * sectorRatio(H));
        g = 3.0f * I - r - b;
    } else if (H <= kFourPiOver3) {
        const float h = H - kTwoPiOver3;
        r = I * (1.0f - S);
        g = I * (1.0f + S * sectorRatio(h));
        b = 3.0f * I - r - g;
    } else {
        const float h = H - kFourPiOver3;
        g = I * (1.0f - S);
        b = I * (1.0f + S * sectorRatio(h));
        r = 3.0f * I - g - b;
    }
}

float gamutFactor(float H)
{
    float h = H;
    if (H >= kTwoPiOver3 && H < kFourPiOver3)
        h = H - kTwoPiOver3;
    else if (H >= kFourPiOver3 && H < kTwoPi)
        h = H - kFourPiOver3;
    const float ratio = sectorRatio(h);
    return ratio < 0.5f ? 1.0f - ratio : ratio;
}

bool colorizeTask(const s_taskColorize &task)
{
    const ColorizeContext &c = *task.context;
    const float a = float(c.amount) * 0.01f;
    const bool grey = c.targetHue < 0.0f;
    const float q = grey ? 1.0f : gamutFactor(c.targetHue);
    forEachTaskPixel(c, task.first, task.end, [&](int i, float r, float g, float b) {
        const float I = (r + g + b) / 3.0f;
        float nr = I, ng = I, nb = I;
        if (!grey) {
            float s = 0.0f;
            if (c.targetSaturation >= 0.0f) {
                s = std::min(1.0f, c.targetSaturation);
                // Black (I = 0) has no limit: every saturation of it is black.
                if (I > 0.0f)
                    s = std::min(s, (1.0f / I - 1.0f) / q);
            }
            hsiToRgb(c.targetHue, s, I, nr, ng, nb);
        }
        c.red[i] = toByte(((1.0f - a) * r + a * nr) * 255.0f);
        c.green[i] = toByte(((1.0f - a) * g + a * ng) * 255.0f);
        c.blue[i] = toByte(((1.0f - a) * b + a * nb) * 255.0f);
    });
    return true;
}

bool saturateTask(const s_taskSaturate &task)
{
    const SaturateContext &c = *task.context;
    const float s = float(c.saturation) * 0.01f;
    const float k = 1.0f + 0.5f * s * (s + 3.0f);
    forEachTaskPixel(c, task.first, task.end, [&](int i, float r, float g, float b) {
        const float I = (r + g + b) / 3.0f;
        const float d2 = 2.0f * ((r - g) * (r - g) + (r - b) * (r - b) + (g - b) * (g - b));
        if (d2 == 0.0f)
            return;
        const float H = hsiHue(r, g, b, d2);
        const float mn = std::min(std::min(r, g), b);
        const float S = mn > 0.0f ? 1.0f - mn / I : 1.0f;
        if (S == 0.0f)
            return;
        // A non-grey pixel has I > 0.
        const float sMax = std::min(1.0f, (1.0f / I - 1.0f) / gamutFactor(H));
        if (c.saturation >= 0 && S >= sMax)
            return;
        const float sk = S * k;
        const float sNew = sk < 0.0f ? 0.0f : std::min(sMax, sk);
        float nr, ng, nb;
        hsiToRgb(H, sNew, I, nr, ng, nb);
        c.red[i] = toByte(nr * 255.0f);
        c.green[i] = toByte(ng * 255.0f);
        c.blue[i] = toByte(nb * 255.0f);
    });
    return true;
}

void hueShiftPixel(std::uint8_t &R8, std::uint8_t &G8, std::uint8_t &B8, float light, float dark,
                   float total)
{
    const float R = float(R8);
    const float G = float(G8);
    const float B = float(B8);
    float H, S, L;
    rgbToHsl(R, G, B, H, S, L);
    if (S == 0.0f)
        return;
    float cr = R, cg = G, cb = B;
    if (light != 0.0f) {
        float r1, g1, b1;
        hslToRgb(wrapDegrees(H + light), S, L, r1, g1, b1);
        const float u = 1.0f - R / 255.0f;
        const float v = 1.0f - G / 255.0f;
        const float w = 1.0f - B / 255.0f;
        const float wL = std::exp(-2.0f * (u * u + v * v + w * w));
        cr = wL * r1 + (1.0f - wL) * cr;
        cg = wL * g1 + (1.0f - wL) * cg;
        cb = wL * b1 + (1.0f - wL) * cb;
    }
    if (dark != 0.0f) {
        // From the pixel's own H, S, L, not from the light-shifted colour.
        float r2, g2, b2;
        hslToRgb(wrapDegrees(H + dark), S, L, r2, g2, b2);
        const float u = R / 255.0f;
        const float v = G / 255.0f;
        const float w = B / 255.0f;
        const float wD = std::exp(-2.0f * (u * u + v * v + w * w));
        cr = wD * r2 + (1.0f - wD) * cr;
        cg = wD * g2 + (1.0f - wD) * cg;
        cb = wD * b2 + (1.0f - wD) * cb;
    }
    if (total != 0.0f) {
        float h, s, l;
        rgbToHsl(cr, cg, cb, h, s, l);
        hslToRgb(wrapDegrees(h + total), s, l, cr, cg, cb);
    }
    R8 = toByte(cr);
    G8 = toByte(cg);
    B8 = toByte(cb);
}

void hueShiftSpan(std::uint8_t *red, std::uint8_t *green, std::uint8_t *blue, int count,
                  float light, float dark, float total)
{
    for (int i = 0; i < count; ++i)
        hueShiftPixel(red[i], green[i], blue[i], light, dark, total);
}

} // namespace Kesto
