#include "imaging/effect/BoxBlur.h"

#include "imaging/effect/KernelIsa.h"
#include "imaging/effect/RangeTasks.h"


#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Kesto {

namespace {

// The window sums run in double. A float sample of [0, 1] at or above 2^-25 is a multiple
// of 2^-48, and so is every sum of such samples below 32 (below 2^k for samples at or
// above 2^(k - 30)): the sums are then exact, so each mean is the window's true mean
// rounded once to float, whichever sample a running sum started at. A pass over part of a
// line (a band of the glow) therefore gives the bits of a pass over the whole line, where
// float sums would carry the rounding of every step since the line's start.
using Sum = double;

// The mean of a window: the sum times the reciprocal of the pixel count, both in double,
// then rounded to float. The double product is within an ulp of double of the true
// quotient, far below the float rounding.
inline float meanOf(Sum sum, Sum reciprocal)
{
    return float(sum * reciprocal);
}

// ---- Running box means along lines ---------------------------------------------------
//
// walk*(r, n, ...) gives, for a group of lanes, the {r} box mean at each of n positions
// along a line: lane k of position x is in[x * inStep + k], its mean goes to
// out[x * outStep + k]. 1 <= r <= n. Every build does the same IEEE operations per lane:
// the window grows over the first r + 1 positions (adding), slides through the middle
// (adding the difference of the entering and the leaving sample) and shrinks at the end
// (subtracting), so the builds give the same bits.

void walkScalar(int r, int n, const float *in, std::size_t inStep, float *out,
                std::size_t outStep)
{
    Sum s = 0.0;
    const int firstEnd = std::min(r, n - 1);
    for (int k = 0; k <= firstEnd; ++k)
        s += Sum(in[std::size_t(k) * inStep]);
    out[0] = meanOf(s, 1.0 / Sum(firstEnd + 1));
    const int growEnd = std::min(r + 1, n);
    for (int x = 1; x < growEnd; ++x) {
        if (x + r < n)
            s += Sum(in[std::size_t(x + r) * inStep]);
        out[std::size_t(x) * outStep] = meanOf(s, 1.0 / Sum(std::min(x + r, n - 1) + 1));
    }
    const int middleEnd = std::max(n - r, growEnd);
    const Sum full = 1.0 / Sum(2 * r + 1);
    for (int x = growEnd; x < middleEnd; ++x) {
        s += Sum(in[std::size_t(x + r) * inStep]) - Sum(in[std::size_t(x - r - 1) * inStep]);
        out[std::size_t(x) * outStep] = meanOf(s, full);
    }
    for (int x = middleEnd; x < n; ++x) {
        s -= Sum(in[std::size_t(x - r - 1) * inStep]);
        out[std::size_t(x) * outStep] = meanOf(s, 1.0 / Sum(n - x + r));
    }
}

// The baseline build: four-lane double vectors, which lower to pairs of SSE registers.
// They never cross a call boundary, so the ABI note for them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float v4sf __attribute__((vector_size(16)));
typedef double v4df __attribute__((vector_size(32)));

__attribute__((always_inline)) inline v4df load4(const float *p)
{
    v4sf v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, v4df);
}

__attribute__((always_inline)) inline void store4(float *p, v4df v)
{
    const v4sf f = __builtin_convertvector(v, v4sf);
    std::memcpy(p, &f, sizeof f);
}

// 4 G lanes, in G vectors of four.
template<int G>
void walkBaseline(int r, int n, const float *in, std::size_t inStep, float *out,
                  std::size_t outStep)
{
    v4df s[G];
    #pragma GCC unroll 16
    for (int g = 0; g < G; ++g)
        s[g] = v4df {0.0, 0.0, 0.0, 0.0};
    auto emit = [&](int x, Sum reciprocal) {
        const v4df c = {reciprocal, reciprocal, reciprocal, reciprocal};
        #pragma GCC unroll 16
        for (int g = 0; g < G; ++g)
            store4(out + std::size_t(x) * outStep + 4 * g, s[g] * c);
    };
    const int firstEnd = std::min(r, n - 1);
    for (int k = 0; k <= firstEnd; ++k)
        #pragma GCC unroll 16
        for (int g = 0; g < G; ++g)
            s[g] += load4(in + std::size_t(k) * inStep + 4 * g);
    emit(0, 1.0 / Sum(firstEnd + 1));
    const int growEnd = std::min(r + 1, n);
    for (int x = 1; x < growEnd; ++x) {
        if (x + r < n)
            #pragma GCC unroll 16
            for (int g = 0; g < G; ++g)
                s[g] += load4(in + std::size_t(x + r) * inStep + 4 * g);
        emit(x, 1.0 / Sum(std::min(x + r, n - 1) + 1));
    }
    const int middleEnd = std::max(n - r, growEnd);
    const Sum full = 1.0 / Sum(2 * r + 1);
    for (int x = growEnd; x < middleEnd; ++x) {
        const float *enter = in + std::size_t(x + r) * inStep;
        const float *leave = in + std::size_t(x - r - 1) * inStep;
        #pragma GCC unroll 16
        for (int g = 0; g < G; ++g)
            s[g] += load4(enter + 4 * g) - load4(leave + 4 * g);
        emit(x, full);
    }
    for (int x = middleEnd; x < n; ++x) {
        #pragma GCC unroll 16
        for (int g = 0; g < G; ++g)
            s[g] -= load4(in + std::size_t(x - r - 1) * inStep + 4 * g);
        emit(x, 1.0 / Sum(n - x + r));
    }
}

// The AVX build of walkBaseline, with the widening conversion as one instruction.
__attribute__((target("avx"), always_inline)) inline __m256d loadWide(const float *p)
{
    return _mm256_cvtps_pd(_mm_loadu_ps(p));
}

template<int G>
__attribute__((target("avx"), always_inline)) inline void emitAvx(float *out, const __m256d *s,
                                                                  Sum reciprocal)
{
    const __m256d c = _mm256_set1_pd(reciprocal);
    #pragma GCC unroll 16
    for (int g = 0; g < G; ++g)
        _mm_storeu_ps(out + 4 * g, _mm256_cvtpd_ps(_mm256_mul_pd(s[g], c)));
}

template<int G>
__attribute__((target("avx"))) void walkAvx(int r, int n, const float *in, std::size_t inStep,
                                            float *out, std::size_t outStep)
{
    __m256d s[G];
    #pragma GCC unroll 16
    for (int g = 0; g < G; ++g)
        s[g] = _mm256_setzero_pd();
    const int firstEnd = std::min(r, n - 1);
    for (int k = 0; k <= firstEnd; ++k)
        #pragma GCC unroll 16
        for (int g = 0; g < G; ++g)
            s[g] = _mm256_add_pd(s[g], loadWide(in + std::size_t(k) * inStep + 4 * g));
    emitAvx<G>(out, s, 1.0 / Sum(firstEnd + 1));
    const int growEnd = std::min(r + 1, n);
    for (int x = 1; x < growEnd; ++x) {
        if (x + r < n)
            #pragma GCC unroll 16
            for (int g = 0; g < G; ++g)
                s[g] = _mm256_add_pd(s[g], loadWide(in + std::size_t(x + r) * inStep + 4 * g));
        emitAvx<G>(out + std::size_t(x) * outStep, s, 1.0 / Sum(std::min(x + r, n - 1) + 1));
    }
    const int middleEnd = std::max(n - r, growEnd);
    const Sum full = 1.0 / Sum(2 * r + 1);
    for (int x = growEnd; x < middleEnd; ++x) {
        const float *enter = in + std::size_t(x + r) * inStep;
        const float *leave = in + std::size_t(x - r - 1) * inStep;
        #pragma GCC unroll 16
        for (int g = 0; g < G; ++g)
            s[g] = _mm256_add_pd(s[g],
                                 _mm256_sub_pd(loadWide(enter + 4 * g), loadWide(leave + 4 * g)));
        emitAvx<G>(out + std::size_t(x) * outStep, s, full);
    }
    for (int x = middleEnd; x < n; ++x) {
        #pragma GCC unroll 16
        for (int g = 0; g < G; ++g)
            s[g] = _mm256_sub_pd(s[g], loadWide(in + std::size_t(x - r - 1) * inStep + 4 * g));
        emitAvx<G>(out + std::size_t(x) * outStep, s, 1.0 / Sum(n - x + r));
    }
}

// One {r, 0} pass over a line of n samples. A zero radius must reproduce the input
// exactly, which the mean's rounding need not.
void rowPass(int r, int n, const float *in, float *out)
{
    if (r <= 0) {
        std::memcpy(out, in, sizeof(float) * std::size_t(n));
        return;
    }
    walkScalar(std::min(r, n), n, in, 1, out, 1);
}

constexpr int kRowGroup = 8;

// One {0, r} pass over the columns [c0, c1) and all h rows of a w-wide image: sixteen
// columns at a time, then four, then one.
template<void (*Walk16)(int, int, const float *, std::size_t, float *, std::size_t),
         void (*Walk4)(int, int, const float *, std::size_t, float *, std::size_t)>
__attribute__((always_inline)) inline void columnPassBody(int r, int w, int h, int c0, int c1,
                                                          const float *in, float *out)
{
    const std::size_t stride = std::size_t(w);
    int c = c0;
    for (; c + 16 <= c1; c += 16)
        Walk16(r, h, in + c, stride, out + c, stride);
    for (; c + 4 <= c1; c += 4)
        Walk4(r, h, in + c, stride, out + c, stride);
    for (; c < c1; ++c)
        walkScalar(r, h, in + c, stride, out + c, stride);
}

// rowPass on eight interleaved lines at once (sample x of line k at in[x * 8 + k]). Each
// lane does exactly the scalar operations, so the bits are the same; the eight independent
// running sums hide the latency of the one-line dependency chain.
// Any radius: the walk itself takes 0 < r <= n.
template<void (*Walk)(int, int, const float *, std::size_t, float *, std::size_t)>
__attribute__((always_inline)) inline void rowPass8Body(int r, int n, const float *in, float *out)
{
    if (r <= 0) {
        std::memcpy(out, in, sizeof(float) * kRowGroup * std::size_t(n));
        return;
    }
    Walk(std::min(r, n), n, in, kRowGroup, out, kRowGroup);
}

template<void (*Walk16)(int, int, const float *, std::size_t, float *, std::size_t),
         void (*Walk4)(int, int, const float *, std::size_t, float *, std::size_t)>
__attribute__((always_inline)) inline void columnPassAnyRadius(int r, int w, int h, int c0, int c1,
                                                               const float *in, float *out)
{
    if (r <= 0) {
        for (int y = 0; y < h; ++y)
            std::memcpy(out + std::size_t(y) * std::size_t(w) + c0,
                        in + std::size_t(y) * std::size_t(w) + c0, sizeof(float) * (c1 - c0));
        return;
    }
    columnPassBody<Walk16, Walk4>(std::min(r, h), w, h, c0, c1, in, out);
}

// sums[i] += row[i] or -= row[i] for n entries (the two-dimensional box mean).
void addRow(Sum *sums, const float *row, int n)
{
    for (int i = 0; i < n; ++i)
        sums[i] += Sum(row[i]);
}

void subtractRow(Sum *sums, const float *row, int n)
{
    for (int i = 0; i < n; ++i)
        sums[i] -= Sum(row[i]);
}

void meanRow(float *out, const Sum *sums, Sum reciprocal, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = meanOf(sums[i], reciprocal);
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
    void (*columnPass)(int r, int w, int h, int c0, int c1, const float *in, float *out);
};

void rowPass8Baseline(int r, int n, const float *in, float *out)
{
    rowPass8Body<walkBaseline<2>>(r, n, in, out);
}

void columnPassBaseline(int r, int w, int h, int c0, int c1, const float *in, float *out)
{
    columnPassAnyRadius<walkBaseline<4>, walkBaseline<1>>(r, w, h, c0, c1, in, out);
}

__attribute__((target("avx"))) void rowPass8Avx(int r, int n, const float *in, float *out)
{
    rowPass8Body<walkAvx<2>>(r, n, in, out);
}

__attribute__((target("avx"))) void columnPassAvx(int r, int w, int h, int c0, int c1,
                                                  const float *in, float *out)
{
    columnPassAnyRadius<walkAvx<4>, walkAvx<1>>(r, w, h, c0, c1, in, out);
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
    std::vector<Sum> columnSums(std::size_t(n), 0.0);
    Sum *sums = columnSums.data();

    for (int y = top; y < bottom; ++y) {
        if (ry == 0) {
            const float *row = src + y * stride + c0;
            for (int i = 0; i < n; ++i)
                sums[i] = Sum(row[i]);
        } else if (y == top) {
            const int yEnd = std::min(top + ry, height - 1);
            for (int yy = std::max(top - ry, 0); yy <= yEnd; ++yy)
                addRow(sums, src + yy * stride + c0, n);
        } else {
            if (y + ry < height)
                addRow(sums, src + (y + ry) * stride + c0, n);
            if (y - ry - 1 >= 0)
                subtractRow(sums, src + (y - ry - 1) * stride + c0, n);
        }
        const std::int64_t rows = std::min(y + ry, height - 1) - std::max(y - ry, 0) + 1;
        float *out = dst + y * stride;
        if (rx == 0) {
            meanRow(out + left, sums + (left - c0), 1.0 / Sum(rows), right - left);
            continue;
        }
        Sum s = 0.0;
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
            out[x] = meanOf(s, 1.0 / Sum(cols * rows));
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
    for (int c0 = columnBegin; c0 < columnEnd; c0 += kColumnStrip) {
        const int c1 = std::min(c0 + kColumnStrip, columnEnd);
        k.columnPass(radii[0], width, height, c0, c1, src, dst);
        k.columnPass(radii[1], width, height, c0, c1, dst, src);
        k.columnPass(radii[2], width, height, c0, c1, src, dst);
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
