#include "imaging/effect/BoxBlur.h"

#include "imaging/effect/KernelIsa.h"
#include "imaging/effect/RangeTasks.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Kesto {

namespace {

// One {r, 0} pass over a line of n samples. A zero radius must reproduce the input
// exactly, which the running sum would not ((a + b) - a need not be b).
void rowPass(int r, int n, const float *in, float *out)
{
    if (r <= 0) {
        std::memcpy(out, in, sizeof(float) * std::size_t(n));
        return;
    }
    r = std::min(r, n);
    float s = 0.0f;
    const int firstEnd = std::min(r, n - 1);
    for (int k = 0; k <= firstEnd; ++k)
        s += in[k];
    out[0] = s / float(firstEnd + 1);
    for (int x = 1; x < n; ++x) {
        if (x + r < n)
            s += in[x + r];
        if (x - r - 1 >= 0)
            s -= in[x - r - 1];
        const int cols = std::min(x + r, n - 1) - std::max(x - r, 0) + 1;
        out[x] = s / float(cols);
    }
}

// Eight-lane vectors lower to pairs of SSE registers on the baseline ISA; they never cross
// a call boundary here, so the ABI note for them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float v8sf __attribute__((vector_size(32)));
constexpr int kRowGroup = 8;

__attribute__((always_inline)) inline v8sf load8(const float *p)
{
    v8sf v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((always_inline)) inline void store8(float *p, v8sf v)
{
    std::memcpy(p, &v, sizeof v);
}

__attribute__((always_inline)) inline v8sf splat8(float f)
{
    return v8sf {f, f, f, f, f, f, f, f};
}

// rowPass on eight interleaved lines at once (sample x of line k at in[x * 8 + k]). Each
// lane does exactly the scalar operations, so the bits are the same; the eight independent
// running sums hide the latency of the one-line dependency chain.
__attribute__((always_inline)) inline void rowPass8Body(int r, int n, const float *in, float *out)
{
    if (r <= 0) {
        std::memcpy(out, in, sizeof(float) * kRowGroup * std::size_t(n));
        return;
    }
    r = std::min(r, n);
    v8sf s = splat8(0.0f);
    const int firstEnd = std::min(r, n - 1);
    for (int k = 0; k <= firstEnd; ++k)
        s += load8(in + k * kRowGroup);
    store8(out, s / splat8(float(firstEnd + 1)));
    // Left edge: the window grows; middle: full width; right edge: it shrinks.
    const int growEnd = std::min(r + 1, n);
    for (int x = 1; x < growEnd; ++x) {
        if (x + r < n)
            s += load8(in + (x + r) * kRowGroup);
        const int cols = std::min(x + r, n - 1) + 1;
        store8(out + x * kRowGroup, s / splat8(float(cols)));
    }
    const int middleEnd = std::max(n - r, growEnd);
    const v8sf full = splat8(float(2 * r + 1));
    for (int x = growEnd; x < middleEnd; ++x) {
        s += load8(in + (x + r) * kRowGroup);
        s -= load8(in + (x - r - 1) * kRowGroup);
        store8(out + x * kRowGroup, s / full);
    }
    for (int x = middleEnd; x < n; ++x) {
        if (x + r < n)
            s += load8(in + (x + r) * kRowGroup);
        s -= load8(in + (x - r - 1) * kRowGroup);
        const int cols = n - 1 - (x - r) + 1;
        store8(out + x * kRowGroup, s / splat8(float(cols)));
    }
}

// sums[i] += row[i] or -= row[i] for n entries, eight lanes at a time; each entry gets the
// same IEEE operation as in a scalar loop.
__attribute__((always_inline)) inline void addRow(float *sums, const float *row, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        store8(sums + i, load8(sums + i) + load8(row + i));
    for (; i < n; ++i)
        sums[i] += row[i];
}

__attribute__((always_inline)) inline void subtractRow(float *sums, const float *row, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        store8(sums + i, load8(sums + i) - load8(row + i));
    for (; i < n; ++i)
        sums[i] -= row[i];
}

__attribute__((always_inline)) inline void divideRow(float *out, const float *sums, float count,
                                                     int n)
{
    const v8sf c = splat8(count);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        store8(out + i, load8(sums + i) / c);
    for (; i < n; ++i)
        out[i] = sums[i] / count;
}

// One {0, r} pass over the columns [c0, c1) and all h rows of a w-wide image.
__attribute__((always_inline)) inline void columnPassBody(int r, int w, int h, int c0, int c1,
                                                          const float *in, float *out, float *sums)
{
    const int n = c1 - c0;
    const std::size_t stride = std::size_t(w);
    if (r <= 0) {
        for (int y = 0; y < h; ++y)
            std::memcpy(out + y * stride + c0, in + y * stride + c0, sizeof(float) * n);
        return;
    }
    r = std::min(r, h);
    std::fill(sums, sums + n, 0.0f);
    const int firstEnd = std::min(r, h - 1);
    for (int k = 0; k <= firstEnd; ++k)
        addRow(sums, in + k * stride + c0, n);
    divideRow(out + c0, sums, float(firstEnd + 1), n);
    for (int y = 1; y < h; ++y) {
        if (y + r < h)
            addRow(sums, in + (y + r) * stride + c0, n);
        if (y - r - 1 >= 0)
            subtractRow(sums, in + (y - r - 1) * stride + c0, n);
        const int rows = std::min(y + r, h - 1) - std::max(y - r, 0) + 1;
        divideRow(out + y * stride + c0, sums, float(rows), n);
    }
}

// Eight rows into the interleaved layout of rowPass8 (sample x of row k at out[x * 8 + k]),
// by 4 x 4 transposes.
void interleaveRows(const float *in, std::size_t stride, int width, float *out)
{
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        for (int half = 0; half < 2; ++half) {
            const float *r = in + std::size_t(4 * half) * stride + x;
            __m128 r0 = _mm_loadu_ps(r);
            __m128 r1 = _mm_loadu_ps(r + stride);
            __m128 r2 = _mm_loadu_ps(r + 2 * stride);
            __m128 r3 = _mm_loadu_ps(r + 3 * stride);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            float *o = out + std::size_t(x) * kRowGroup + 4 * half;
            _mm_storeu_ps(o, r0);
            _mm_storeu_ps(o + kRowGroup, r1);
            _mm_storeu_ps(o + 2 * kRowGroup, r2);
            _mm_storeu_ps(o + 3 * kRowGroup, r3);
        }
    }
    for (; x < width; ++x)
        for (int k = 0; k < kRowGroup; ++k)
            out[std::size_t(x) * kRowGroup + k] = in[std::size_t(k) * stride + x];
}

void deinterleaveRows(const float *in, int width, float *out, std::size_t stride)
{
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        for (int half = 0; half < 2; ++half) {
            const float *i = in + std::size_t(x) * kRowGroup + 4 * half;
            __m128 c0 = _mm_loadu_ps(i);
            __m128 c1 = _mm_loadu_ps(i + kRowGroup);
            __m128 c2 = _mm_loadu_ps(i + 2 * kRowGroup);
            __m128 c3 = _mm_loadu_ps(i + 3 * kRowGroup);
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
            float *o = out + std::size_t(4 * half) * stride + x;
            _mm_storeu_ps(o, c0);
            _mm_storeu_ps(o + stride, c1);
            _mm_storeu_ps(o + 2 * stride, c2);
            _mm_storeu_ps(o + 3 * stride, c3);
        }
    }
    for (; x < width; ++x)
        for (int k = 0; k < kRowGroup; ++k)
            out[std::size_t(k) * stride + x] = in[std::size_t(x) * kRowGroup + k];
}

// Columns per strip of the column passes: three passes over a strip stay in cache.
constexpr int kColumnStrip = 32;

// ---- Builds of the kernels -------------------------------------------------------------
//
// The bodies above compiled for each instruction set. They do the same IEEE operations per
// element in every build (no FMA), so every build gives the same bits.

struct BoxKernels
{
    void (*rowPass8)(int r, int n, const float *in, float *out);
    void (*columnPass)(int r, int w, int h, int c0, int c1, const float *in, float *out,
                       float *sums);
};

void rowPass8Baseline(int r, int n, const float *in, float *out)
{
    rowPass8Body(r, n, in, out);
}

void columnPassBaseline(int r, int w, int h, int c0, int c1, const float *in, float *out,
                        float *sums)
{
    columnPassBody(r, w, h, c0, c1, in, out, sums);
}

__attribute__((target("avx"))) void rowPass8Avx(int r, int n, const float *in, float *out)
{
    rowPass8Body(r, n, in, out);
}

__attribute__((target("avx"))) void columnPassAvx(int r, int w, int h, int c0, int c1,
                                                  const float *in, float *out, float *sums)
{
    columnPassBody(r, w, h, c0, c1, in, out, sums);
}

// AVX2 adds nothing that these passes use.
const BoxKernels &boxKernels()
{
    static constexpr BoxKernels baseline {rowPass8Baseline, columnPassBaseline};
    static constexpr BoxKernels avx {rowPass8Avx, columnPassAvx};
    return kernelsFor(baseline, avx, avx);
}

// The interleaved line pairs of boxRowPasses, kept by each thread for the next call: the
// glow runs the passes once per tile and channel.
float *rowPassLines(std::size_t floats)
{
    thread_local std::vector<float> lines;
    if (lines.size() < floats)
        lines.resize(floats);
    return lines.data();
}

} // namespace

void boxBlurPass(BoxRadius radius, int width, int height, const float *src, float *dst, int left,
                 int top, int right, int bottom)
{
    if (src == dst)
        throw std::invalid_argument("boxBlurPass: src and dst must be different images");
    if (width <= 0 || height <= 0)
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    if (left >= right || top >= bottom)
        return;
    // A radius beyond the image covers all of it; capping keeps the index sums in range.
    const int rx = std::min(std::max(radius.x, 0), width);
    const int ry = std::min(std::max(radius.y, 0), height);
    const std::size_t stride = std::size_t(width);

    const int c0 = std::max(left - rx, 0);
    const int c1 = std::min(right + rx, width);
    const int n = c1 - c0;
    // Per call, never shared: the glow runs many of these at once.
    std::vector<float> columnSums(ry > 0 ? std::size_t(n) : 0);

    for (int y = top; y < bottom; ++y) {
        const float *sums;
        if (ry == 0) {
            sums = src + y * stride + c0;
        } else {
            float *s = columnSums.data();
            if (y == top) {
                const int yEnd = std::min(top + ry, height - 1);
                for (int yy = std::max(top - ry, 0); yy <= yEnd; ++yy)
                    addRow(s, src + yy * stride + c0, n);
            } else {
                if (y + ry < height)
                    addRow(s, src + (y + ry) * stride + c0, n);
                if (y - ry - 1 >= 0)
                    subtractRow(s, src + (y - ry - 1) * stride + c0, n);
            }
            sums = s;
        }
        const std::int64_t rows = std::min(y + ry, height - 1) - std::max(y - ry, 0) + 1;
        float *out = dst + y * stride;
        if (rx == 0) {
            divideRow(out + left, sums + (left - c0), float(rows), right - left);
            continue;
        }
        float s = 0.0f;
        const int xEnd = std::min(left + rx, width - 1);
        for (int xx = std::max(left - rx, 0); xx <= xEnd; ++xx)
            s += sums[xx - c0];
        for (int x = left; x < right; ++x) {
            if (x > left) {
                if (x + rx < width)
                    s += sums[x + rx - c0];
                if (x - rx - 1 >= 0)
                    s -= sums[x - rx - 1 - c0];
            }
            const std::int64_t cols = std::min(x + rx, width - 1) - std::max(x - rx, 0) + 1;
            out[x] = s / float(cols * rows);
        }
    }
}

std::array<int, 3> boxesForGauss(float sigma)
{
    if (!std::isfinite(sigma))
        return {0, 0, 0};
    // The formula is even in sigma; the cap keeps the box sizes within int.
    sigma = std::min(std::fabs(sigma), 1e6f);
    const float x = sigma * sigma * 12.0f / 3.0f;
    const int w = int(std::floor(std::sqrt(1.0f + x)));
    const int wl = (w % 2 == 1) ? w : w - 1;
    const int wu = wl + 2;
    const float v = (x - float(wl) * float(wl) - 4.0f * float(wl + 1) + 1.0f) * 3.0f
        / (-4.0f * float(wl + 1));
    const int m = int(std::floor(v + 0.5f));
    std::array<int, 3> radii {};
    for (int k = 0; k < 3; ++k) {
        const int size = k < m ? wl : wu;
        radii[k] = (size - 1) / 2;
    }
    return radii;
}

void boxRowPasses(const std::array<int, 3> &radii, int width, int rowBegin, int rowEnd,
                  const float *src, float *dst)
{
    if (width <= 0 || rowBegin >= rowEnd)
        return;
    const std::size_t stride = std::size_t(width);
    const std::size_t groupSize = stride * kRowGroup;
    const BoxKernels &k = boxKernels();
    float *a = rowPassLines(2 * groupSize);
    float *b = a + groupSize;
    int y = rowBegin;
    for (; y + kRowGroup <= rowEnd; y += kRowGroup) {
        interleaveRows(src + y * stride, stride, width, a);
        k.rowPass8(radii[0], width, a, b);
        k.rowPass8(radii[1], width, b, a);
        k.rowPass8(radii[2], width, a, b);
        deinterleaveRows(b, width, dst + y * stride, stride);
    }
    for (; y < rowEnd; ++y) {
        rowPass(radii[0], width, src + y * stride, a);
        rowPass(radii[1], width, a, b);
        rowPass(radii[2], width, b, dst + y * stride);
    }
}

void boxColumnPasses(const std::array<int, 3> &radii, int width, int height, int columnBegin,
                     int columnEnd, float *src, float *dst)
{
    columnBegin = std::max(columnBegin, 0);
    columnEnd = std::min(columnEnd, width);
    if (height <= 0 || columnBegin >= columnEnd)
        return;
    const BoxKernels &k = boxKernels();
    float sums[kColumnStrip];
    for (int c0 = columnBegin; c0 < columnEnd; c0 += kColumnStrip) {
        const int c1 = std::min(c0 + kColumnStrip, columnEnd);
        k.columnPass(radii[0], width, height, c0, c1, src, dst, sums);
        k.columnPass(radii[1], width, height, c0, c1, dst, src, sums);
        k.columnPass(radii[2], width, height, c0, c1, src, dst, sums);
    }
}

void boxGauss2D(const float *src, float *dst, float *temp, int width, int height, float sigma)
{
    if (width <= 0 || height <= 0)
        return;
    const std::array<int, 3> radii = boxesForGauss(sigma);
    // Rows into temp, then columns from temp (used as scratch) into dst. Every row and
    // every column is computed the same way whatever the split, so the result does not
    // depend on the thread count. Whole strips per range keep the column passes' cache
    // blocking intact.
    runRangeTasks(height, 1, [&](int y0, int y1) {
        boxRowPasses(radii, width, y0, y1, src, temp);
    });
    const int strips = (width + kColumnStrip - 1) / kColumnStrip;
    runRangeTasks(strips, 1, [&](int s0, int s1) {
        boxColumnPasses(radii, width, height, s0 * kColumnStrip, s1 * kColumnStrip, temp, dst);
    });
}

} // namespace Kesto
