/*
 * Builds a repeatable noise field and adds it to a frame's brightness. With smoothing, grainField
 * fills a square larger than the frame, blurs it along one axis into streaks, samples it at the
 * given angle and scales the result to a peak of 1. applyGrain then takes one field value per
 * pixel and changes luminance only, leaving both colour differences as they were.
 */
#include "reference/ReferenceGrain.h"

#include "imaging/effect/GaussianBlur.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Kesto::Reference {

namespace {

std::vector<float> generatorValues(int count)
{
    std::vector<float> values(count);
    std::uint32_t x = 0;
    for (float &v : values) {
        // Unsigned wraparound is part of the generator. Starting from 0, the first state is
        // 2531011; shifted and masked it gives 76, so the first value is 76 / 32767 - 1, about
        // -0.998. Values stay within [-1, 1].
        x = x * 214013u + 2531011u;
        v = float((x >> 15) & 0xFFFE) / 32767.0f - 1.0f;
    }
    return values;
}

} // namespace

std::vector<float> grainField(int width, int height, int smooth, int angle)
{
    const float sigmaBase = float(smooth) / 100.0f * 8.0f;
    // Without smoothing the raw values are returned, so angle has no effect and no scaling takes
    // place.
    if (!(sigmaBase > 0.0f))
        return generatorValues(width * height);

    const int m = int(std::sqrt(float(width * width + height * height)) + 0.5f + 0.5f);
    const int S = m + 1;
    std::vector<float> square = generatorValues(S * S);
    std::vector<float> temp(square.size());
    BlurWorkspace workspace;
    workspace.init(S, S, BlurRect {});
    const std::uint8_t enabled = 1;
    // Blurs in place with a single nonzero sigma: smooth 25 gives sigmaBase 2 and a blur of 4.
    gaussianBlurFloat(square.data(), S, square.data(), S, 1, &enabled, 2 * sigmaBase, 0.0f,
                      temp.data(), workspace, BlurRect {0, 0, S, S}, S, S, nullptr, false, -1);
    workspace.release();

    std::vector<float> field(width * height);
    const float theta = float(angle * 0.017453292519943295);
    const float c = float(m) * 0.5f;
    const float cx = float(width) * 0.5f;
    const float cy = float(height) * 0.5f;
    const auto F = [&](int i, int j) {
        return square[std::clamp(j, 0, S - 1) * S + std::clamp(i, 0, S - 1)];
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = (x - cx) * std::cos(theta) + c + (y - cy) * std::sin(theta);
            const float v = c - (x - cx) * std::sin(theta) + (y - cy) * std::cos(theta);
            const int iu = int(u);
            const int iv = int(v);
            field[y * width + x] = F(iu, iv) * (iu + 1 - u) * (iv + 1 - v)
                + F(iu + 1, iv) * (u - iu) * (iv + 1 - v) + F(iu, iv + 1) * (iu + 1 - u) * (v - iv)
                + F(iu + 1, iv + 1) * (u - iu) * (v - iv);
        }
    }
    float mn = 1.0f;
    float mx = -1.0f;
    for (float v : field) {
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    // Extremes of -0.25 and 0.2 give a factor of 4. FLT_MIN avoids division by zero for an
    // all-zero field.
    const float factor = 1.0f / std::max(std::max(mx, -mn), FLT_MIN);
    for (float &v : field)
        v *= factor;
    return field;
}

Planes applyGrain(const Planes &src, const std::vector<float> &field, int amount)
{
    Planes dst = src;
    const float a = float(amount) / 100.0f;
    const auto store
        = [](float v) { return std::uint8_t(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f)); };
    for (std::size_t i = 0; i < field.size(); ++i) {
        const float r = src[0][i] / 255.0f;
        const float g = src[1][i] / 255.0f;
        const float b = src[2][i] / 255.0f;
        const float Y = 0.299f * r + 0.587f * g + 0.114f * b;
        const float Cb = -0.16874f * r - 0.33126f * g + 0.5f * b;
        const float Cr = 0.5f * r - 0.41869f * g - 0.08131f * b;
        // The weight vanishes at black and white. At Y = 0.5 it is 10 * 0.125 * 0.25 = 0.3125, so
        // a field value of 1 at amount 60 adds 0.1875.
        const float Y2 = Y + field[i] * 10 * (Y * Y * Y) * ((1 - Y) * (1 - Y)) * a;
        dst[0][i] = store(Y2 + 1.402f * Cr);
        dst[1][i] = store(Y2 - 0.34414f * Cb - 0.71414f * Cr);
        dst[2][i] = store(Y2 + 1.772f * Cb);
    }
    return dst;
}

} // namespace Kesto::Reference
