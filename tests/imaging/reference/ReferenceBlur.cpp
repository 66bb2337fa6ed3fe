/*
 * Computes box, Gaussian and directional glow blurs on single float planes stored row by row.
 * boxBlurPass is the building block of both boxGauss2D and motionBlur, which chain passes through
 * alternating buffers. motionBlur turns the image into a larger square, blurs it there along rows
 * and columns, and turns the result back for seven angles. gaussianBlur is separate: it extracts
 * columns and then rows as lines and runs blurLine on them, repeating the border sample, whereas
 * boxBlurPass averages only the pixels that exist.
 */
#include "ReferenceBlur.h"

#include "imaging/effect/BoxBlur.h"
#include "imaging/effect/GaussianBlur.h"

#include <algorithm>
#include <cmath>

namespace Kesto::Reference {

// The mean of each window: its sum times the reciprocal of its pixel count in double,
// rounded once to float. The column sums and the running sum along each row are kept in
// double, where sums of float samples of [0, 1] are exact, so no rounding carries over
// from one window to the next.
void boxBlurPass(int rx, int ry, int width, int height, const float *src, float *dst, int left,
                 int top, int right, int bottom)
{
    // Negative radii count as zero and the region is clipped to the image; an empty region leaves
    // dst untouched.
    rx = std::max(rx, 0);
    ry = std::max(ry, 0);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    if (left >= right || top >= bottom)
        return;
    std::vector<double> colSum(width, 0.0);
    for (int y = top; y < bottom; ++y) {
        // Column sums over the vertical window, for every column the row might need.
        for (int x = 0; x < width; ++x) {
            if (ry == 0) {
                colSum[x] = src[y * width + x];
            } else if (y == top) {
                colSum[x] = 0.0;
                for (int yy = std::max(top - ry, 0); yy <= std::min(top + ry, height - 1); ++yy)
                    colSum[x] += src[yy * width + x];
            } else {
                // Slides the window down one row: with ry = 2 and y = 5, row 7 enters and row 2
                // leaves, so rows 3 to 7 remain. Rows above y are still read from src after dst
                // has been written there, so a vertical pass must not run in place.
                if (y + ry < height)
                    colSum[x] += src[(y + ry) * width + x];
                if (y - ry - 1 >= 0)
                    colSum[x] -= src[(y - ry - 1) * width + x];
            }
        }
        // Counts only rows inside the image: y = 0 with ry = 2 in a tall image gives 3, not 5.
        // Edge pixels are thus true means, without padding.
        const int rows = std::min(y + ry, height - 1) - std::max(y - ry, 0) + 1;
        double s = 0.0;
        for (int x = left; x < right; ++x) {
            if (rx == 0) {
                s = colSum[x];
            } else if (x == left) {
                s = 0.0;
                for (int xx = std::max(left - rx, 0); xx <= std::min(left + rx, width - 1); ++xx)
                    s += colSum[xx];
            } else {
                if (x + rx < width)
                    s += colSum[x + rx];
                if (x - rx - 1 >= 0)
                    s -= colSum[x - rx - 1];
            }
            const int cols = std::min(x + rx, width - 1) - std::max(x - rx, 0) + 1;
            dst[y * width + x] = float(s * (1.0 / (double(cols) * double(rows))));
        }
    }
}

std::vector<float> boxGauss2D(const std::vector<float> &src, int width, int height, float sigma)
{
    const std::array<int, 3> r = Kesto::boxesForGauss(sigma);
    std::vector<float> a(src.size()), b(src.size());
    // The two buffers swap roles on each pass, so the sixth pass ends in b.
    boxBlurPass(r[0], 0, width, height, src.data(), a.data(), 0, 0, width, height);
    boxBlurPass(r[1], 0, width, height, a.data(), b.data(), 0, 0, width, height);
    boxBlurPass(r[2], 0, width, height, b.data(), a.data(), 0, 0, width, height);
    boxBlurPass(0, r[0], width, height, a.data(), b.data(), 0, 0, width, height);
    boxBlurPass(0, r[1], width, height, b.data(), a.data(), 0, 0, width, height);
    boxBlurPass(0, r[2], width, height, a.data(), b.data(), 0, 0, width, height);
    return b;
}

float rotateInSample(const std::vector<float> &input, int W, int H, int i, int j, float cosine,
                     float sine)
{
    // The square must hold the image at any angle, so its last index m is the diagonal rounded up
    // past its own length: a 3 x 4 image has diagonal 5, m = 6, side 7 and centre c = 3.
    const int m = int(std::sqrt(float(W * W + H * H)) + 0.5f + 0.5f);
    const float c = float(m) * 0.5f;
    // Rotates the offset from the square's centre and applies it to the image's centre; j is the
    // column and i the row.
    const float u = float(W) * 0.5f + (float(j) - c) * cosine - (float(i) - c) * sine;
    const float v = float(H) * 0.5f + (float(j) - c) * sine + (float(i) - c) * cosine;
    // Corners of the square fall outside the image, so u can be negative. floor keeps the fraction
    // in range: -0.3 gives index -1 and fraction 0.7, where a plain cast would give 0 and -0.3.
    const int iu = int(std::floor(u));
    const int iv = int(std::floor(v));
    const float fx = u - float(iu);
    const float fy = v - float(iv);
    const int x0 = std::clamp(iu, 0, W - 1), x1 = std::clamp(iu + 1, 0, W - 1);
    const int y0 = std::clamp(iv, 0, H - 1), y1 = std::clamp(iv + 1, 0, H - 1);
    auto in = [&](int x, int y) { return input[y * W + x]; };
    return (1.0f - fy) * ((1.0f - fx) * in(x0, y0) + fx * in(x1, y0))
        + fy * ((1.0f - fx) * in(x0, y1) + fx * in(x1, y1));
}

std::vector<float> motionBlur(int W, int H, const std::vector<float> &input, bool inverting,
                              float sigma)
{
    const int m = int(std::sqrt(float(W * W + H * H)) + 0.5f + 0.5f);
    const int M = m + 1;
    const float c = float(m) * 0.5f;
    // Starts at the neutral value for samples in [0, 1]: 1 for the running minimum, 0 for the
    // running maximum.
    std::vector<float> output(W * H, inverting ? 1.0f : 0.0f);
    std::vector<float> rotated(M * M), rowBlur(M * M), columnBlur(M * M);
    const std::array<int, 3> r = Kesto::boxesForGauss(sigma);
    for (int k = 0; k < 7; ++k) {
        // Radians: the first angle is about 5 degrees and the step about 12.86, so k = 6 gives
        // about 82.1. The column blur adds the perpendicular direction for each angle, which makes
        // 14 directions over a half turn.
        const float angle = float(k * 0.2243994752564138 + 0.0872664600610733);
        const float cs = std::cos(angle), sn = std::sin(angle);
        for (int i = 0; i < M; ++i)
            for (int j = 0; j < M; ++j)
                rotated[i * M + j] = rotateInSample(input, W, H, i, j, cs, sn);
        boxBlurPass(r[0], 0, M, M, rotated.data(), rowBlur.data(), 0, 0, M, M);
        boxBlurPass(r[1], 0, M, M, rowBlur.data(), columnBlur.data(), 0, 0, M, M);
        boxBlurPass(r[2], 0, M, M, columnBlur.data(), rowBlur.data(), 0, 0, M, M);
        // The row passes are finished with rotated by now, so the column passes may overwrite it
        // as scratch. Row results end in rowBlur and column results in columnBlur.
        boxBlurPass(0, r[0], M, M, rotated.data(), columnBlur.data(), 0, 0, M, M);
        boxBlurPass(0, r[1], M, M, columnBlur.data(), rotated.data(), 0, 0, M, M);
        boxBlurPass(0, r[2], M, M, rotated.data(), columnBlur.data(), 0, 0, M, M);
        for (int q = 0; q < M * M; ++q)
            rowBlur[q] = inverting ? std::min(rowBlur[q], columnBlur[q])
                                   : std::max(rowBlur[q], columnBlur[q]);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The inverse of the rotation in rotateInSample: u is the column in the square and
                // v the row.
                const float u
                    = c + (float(x) - float(W) * 0.5f) * cs + (float(y) - float(H) * 0.5f) * sn;
                const float v
                    = c - (float(x) - float(W) * 0.5f) * sn + (float(y) - float(H) * 0.5f) * cs;
                // Truncation equals floor here because m / 2 exceeds half the diagonal, which
                // keeps u and v positive for every image pixel.
                const int iu = int(u), iv = int(v);
                auto B = [&](int a, int b) {
                    return rowBlur[std::clamp(b, 0, M - 1) * M + std::clamp(a, 0, M - 1)];
                };
                const float value = (float(iu) + 1.0f - u) * (float(iv) + 1.0f - v) * B(iu, iv)
                    + (u - float(iu)) * (float(iv) + 1.0f - v) * B(iu + 1, iv)
                    + (float(iu) + 1.0f - u) * (v - float(iv)) * B(iu, iv + 1)
                    + (u - float(iu)) * (v - float(iv)) * B(iu + 1, iv + 1);
                float &o = output[y * W + x];
                if (inverting ? o > value : value > o)
                    o = value;
            }
    }
    return output;
}

namespace {

// n extended-box passes down one line of samples, the border sample repeated.
std::vector<float> blurLine(std::vector<float> x, const Kesto::BoxBlurParams::Axis &p)
{
    if (p.skip)
        return x;
    const int L = int(x.size());
    const int r = p.radius;
    const float w1 = p.innerBoxWeight, w2 = p.outerBoxWeight, wc = p.centreWeight;
    auto at = [&](const std::vector<float> &v, int i) { return v[std::clamp(i, 0, L - 1)]; };
    for (int pass = 0; pass < p.passes; ++pass) {
        std::vector<float> out(L);
        float central = 0.0f;
        for (int j = 0; j <= r - 2; ++j)
            central = central + at(x, j);
        // S starts as the weighted window centred one sample before the line, so the loop can
        // slide it from i = 0. With r = 3 that window covers -4 to 2: x[0] stands in for -4 to -1,
        // samples 0 and 1 take wc, and sample 2 takes the outer weight w2.
        float S = (float(r) * wc + w2) * x[0];
        S = S + wc * central;
        S = S + w2 * at(x, r - 1);
        for (int i = 0; i < L; ++i) {
            // Moves two nested windows one step: w2 weights the one of radius r, w1 the one of
            // radius r - 1. Inner samples lie in both, so wc has to equal w1 + w2 for the starting
            // sum to agree with these updates.
            S = S + w2 * (at(x, i + r) - at(x, i - r - 1));
            S = S + w1 * (at(x, i + r - 1) - at(x, i - r));
            out[i] = S;
        }
        x = out;
    }
    return x;
}

} // namespace

std::vector<float> gaussianBlur(const std::vector<float> &src, int width, int height, float sigmaX,
                                float sigmaY, int left, int top, int right, int bottom)
{
    const Kesto::BoxBlurParams params(3, sigmaX, sigmaY);
    // Each pass reads one radius further out, so three passes need a margin of three radii. The
    // factor 3 must match the pass count given to params.
    const int gx = params.x.skip ? 0 : 3 * params.x.radius;
    const int gy = params.y.skip ? 0 : 3 * params.y.radius;
    // Widens the area to multiples of 64, capped at the image size: left = 100 with gx = 9 gives
    // 91, then 64. The start matters even beyond the margin, because blurLine accumulates its
    // float sum from the first sample and rounding depends on where that is.
    int x0 = std::clamp(left - gx, 0, width) / 64 * 64;
    int y0 = std::clamp(top - gy, 0, height) / 64 * 64;
    int x1 = std::min((std::clamp(right + gx, 0, width) + 63) / 64 * 64, width);
    int y1 = std::min((std::clamp(bottom + gy, 0, height) + 63) / 64 * 64, height);
    std::vector<float> mid(src.size());
    for (int x = x0; x < x1; ++x) {
        std::vector<float> line;
        for (int y = y0; y < y1; ++y)
            line.push_back(src[y * width + x]);
        line = blurLine(line, params.y);
        // Index 0 of the line is row y0, hence the offset. Rows of mid outside the area stay zero
        // and are not read later.
        for (int y = y0; y < y1; ++y)
            mid[y * width + x] = line[y - y0];
    }
    std::vector<float> out = src;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
        std::vector<float> line;
        for (int x = x0; x < x1; ++x)
            line.push_back(mid[y * width + x]);
        line = blurLine(line, params.x);
        for (int x = std::max(left, 0); x < std::min(right, width); ++x)
            out[y * width + x] = line[x - x0];
    }
    return out;
}

} // namespace Kesto::Reference
