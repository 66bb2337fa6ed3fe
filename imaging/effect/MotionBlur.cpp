#include "imaging/effect/MotionBlur.h"

#include "imaging/effect/BilinearPairs.h"
#include "imaging/effect/BoxBlur.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/GlowBands.h"
#include "imaging/effect/KernelIsa.h"
#include "imaging/effect/WorkArea.h"

#include <QDebug>
#include <QList>
#include <QtConcurrent/QtConcurrentFilter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Kesto {

namespace {

constexpr int kAngles = 7;

using detail::clampIndex;
using detail::floorFast;

#pragma GCC diagnostic ignored "-Wpsabi" // eight-lane vectors never cross a call here
typedef float v8sf __attribute__((vector_size(32)));
typedef int v8si __attribute__((vector_size(32)));

__attribute__((always_inline)) inline v8sf splat(float f)
{
    return v8sf {f, f, f, f, f, f, f, f};
}

__attribute__((always_inline)) inline v8si splat(int i)
{
    return v8si {i, i, i, i, i, i, i, i};
}

// floorf lane by lane, by the same steps as floorFast.
__attribute__((always_inline)) inline v8sf floorLanes(v8sf v)
{
    const v8sf t = __builtin_convertvector(__builtin_convertvector(v, v8si), v8sf);
    return t > v ? t - splat(1.0f) : t;
}

__attribute__((always_inline)) inline v8si clampLanes(v8si i, int last)
{
    const v8si zero = splat(0);
    const v8si top = splat(last);
    i = i < zero ? zero : i;
    return i > top ? top : i;
}

// The two horizontal neighbours of eight bilinear samples of a row-major image: first at
// column clamp(iu, 0, last), second at clamp(iu + 1, 0, last), rowStart the index of each
// lane's row. One by one on the baseline and AVX builds.
struct LaneLoads
{
    __attribute__((always_inline)) static inline void pairs(const float *base, v8si rowStart,
                                                            v8si iu, int last, v8sf &first,
                                                            v8sf &second)
    {
        const v8si i0 = rowStart + clampLanes(iu, last);
        const v8si i1 = rowStart + clampLanes(iu + 1, last);
        for (int k = 0; k < 8; ++k) {
            first[k] = base[i0[k]];
            second[k] = base[i1[k]];
        }
    }
};

// The same floats by one 64-bit load per neighbour pair (BilinearPairs.h), half the loads
// and index extractions of LaneLoads. Needs last >= 1.
struct PairLoads
{
    // Not always_inline: the bodies below are built for every ISA, and only the AVX2
    // kernels, which flatten their call trees, take this one in. The vectors go by
    // reference: a body built without AVX may not pass them by value to an AVX2 function
    // (a different calling convention), which an unoptimised build does not inline away.
    __attribute__((target("avx2"))) static inline void pairs(const float *base,
                                                             const v8si &rowStart,
                                                             const v8si &iu, int last,
                                                             v8sf &first, v8sf &second)
    {
        const __m256i columns = reinterpret_cast<__m256i>(iu);
        const __m256i start = _mm256_add_epi32(reinterpret_cast<__m256i>(rowStart),
                                               detail::pairStart(columns, last));
        __m256 a, b;
        detail::pickPairs(base, start, detail::pairPick(columns, last), a, b);
        first = reinterpret_cast<v8sf>(a);
        second = reinterpret_cast<v8sf>(b);
    }
};

// Bilinear sample with the border pixels repeated outside the frame: floor, not
// truncation, so positions just left of or above the frame read the border pixel only.
// Eight samples of a row at a time, each lane by the scalar steps; the tail of a tile
// row goes one by one.
template <class Loads>
__attribute__((always_inline)) inline void rotateInBody(const MotionContext &cx, int rowBegin,
                                                        int rowEnd)
{
    const int W = cx.width;
    const int H = cx.height;
    const int M = cx.side;
    const float c = cx.squareCentre;
    // Tiles of the square map to compact patches of the frame, which stay in cache; a
    // whole row of the square would cross the frame on a slant.
    constexpr int kTileRows = 32;
    constexpr int kTileColumns = 128;
    const v8sf lane = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    for (int i0 = rowBegin; i0 < rowEnd; i0 += kTileRows) {
        const int i1 = std::min(i0 + kTileRows, rowEnd);
        for (int j0 = 0; j0 < M; j0 += kTileColumns) {
            const int j1 = std::min(j0 + kTileColumns, M);
            for (int i = i0; i < i1; ++i) {
                float *out = cx.rotated + std::size_t(i) * std::size_t(M);
                const float di = float(i) - c;
                const float rowU = di * cx.sine;
                const float rowV = di * cx.cosine;
                int j = j0;
                for (; j + 8 <= j1; j += 8) {
                    // float(j + k) is exact, as the scalar float(j) is.
                    const v8sf dj = (splat(float(j)) + lane) - splat(c);
                    const v8sf u = (splat(cx.centreX) + dj * splat(cx.cosine)) - splat(rowU);
                    const v8sf v = (splat(cx.centreY) + dj * splat(cx.sine)) + splat(rowV);
                    const v8sf fu = floorLanes(u);
                    const v8sf fv = floorLanes(v);
                    const v8sf fx = u - fu;
                    const v8sf fy = v - fv;
                    const v8si iu = __builtin_convertvector(fu, v8si);
                    const v8si iv = __builtin_convertvector(fv, v8si);
                    const v8si y0 = clampLanes(iv, H - 1) * splat(W);
                    const v8si y1 = clampLanes(iv + 1, H - 1) * splat(W);
                    v8sf p00, p01, p10, p11;
                    Loads::pairs(cx.input, y0, iu, W - 1, p00, p01);
                    Loads::pairs(cx.input, y1, iu, W - 1, p10, p11);
                    const v8sf one = splat(1.0f);
                    const v8sf value = (one - fy) * ((one - fx) * p00 + fx * p01)
                        + fy * ((one - fx) * p10 + fx * p11);
                    std::memcpy(out + j, &value, sizeof value);
                }
                for (; j < j1; ++j) {
                    const float dj = float(j) - c;
                    const float u = cx.centreX + dj * cx.cosine - rowU;
                    const float v = cx.centreY + dj * cx.sine + rowV;
                    out[j] = detail::sampleAt(cx.input, detail::bilinearTap(u, v, W, H));
                }
            }
        }
    }
}

// Indices are clamped into the square: a neighbour at M has weight 0, but 0 x NaN is NaN
// and the read would leave the buffer. Eight pixels of a row at a time, each lane by the
// scalar steps; the tail goes one by one.
template <class Loads>
__attribute__((always_inline)) inline void rotateBackBody(const MotionContext &cx, int rowBegin,
                                                          int rowEnd)
{
    const int W = cx.width;
    const int M = cx.side;
    const float c = cx.squareCentre;
    const float *B = cx.rowBlur;
    const v8sf lane = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    for (int y = rowBegin; y < rowEnd; ++y) {
        float *out = cx.output + std::size_t(y) * std::size_t(W);
        const float dy = float(y) - cx.centreY;
        const float rowU = dy * cx.sine;
        const float rowV = dy * cx.cosine;
        int x = 0;
        for (; x + 8 <= W; x += 8) {
            const v8sf dx = (splat(float(x)) + lane) - splat(cx.centreX);
            const v8sf u = (splat(c) + dx * splat(cx.cosine)) + splat(rowU);
            const v8sf v = (splat(c) - dx * splat(cx.sine)) + splat(rowV);
            const v8si iu = __builtin_convertvector(u, v8si);
            const v8si iv = __builtin_convertvector(v, v8si);
            const v8sf fu = __builtin_convertvector(iu, v8sf);
            const v8sf fv = __builtin_convertvector(iv, v8sf);
            const v8sf one = splat(1.0f);
            const v8sf ax0 = fu + one - u;
            const v8sf ax1 = u - fu;
            const v8sf ay0 = fv + one - v;
            const v8sf ay1 = v - fv;
            const v8si ya = clampLanes(iv, M - 1) * splat(M);
            const v8si yb = clampLanes(iv + 1, M - 1) * splat(M);
            v8sf b00, b10, b01, b11;
            Loads::pairs(B, ya, iu, M - 1, b00, b10);
            Loads::pairs(B, yb, iu, M - 1, b01, b11);
            const v8sf value
                = ax0 * ay0 * b00 + ax1 * ay0 * b10 + ax0 * ay1 * b01 + ax1 * ay1 * b11;
            v8sf o;
            std::memcpy(&o, out + x, sizeof o);
            o = cx.inverting ? (o > value ? value : o) : (value > o ? value : o);
            std::memcpy(out + x, &o, sizeof o);
        }
        for (; x < W; ++x) {
            const float dx = float(x) - cx.centreX;
            const float u = c + dx * cx.cosine + rowU;
            const float v = c - dx * cx.sine + rowV;
            const int iu = int(u);
            const int iv = int(v);
            const float ax0 = float(iu) + 1.0f - u;
            const float ax1 = u - float(iu);
            const float ay0 = float(iv) + 1.0f - v;
            const float ay1 = v - float(iv);
            const int xa = clampIndex(iu, M - 1);
            const int xb = clampIndex(iu + 1, M - 1);
            const std::size_t ya = std::size_t(clampIndex(iv, M - 1)) * std::size_t(M);
            const std::size_t yb = std::size_t(clampIndex(iv + 1, M - 1)) * std::size_t(M);
            const float value = ax0 * ay0 * B[ya + xa] + ax1 * ay0 * B[ya + xb]
                + ax0 * ay1 * B[yb + xa] + ax1 * ay1 * B[yb + xb];
            if (cx.inverting ? out[x] > value : value > out[x])
                out[x] = value;
        }
    }
}

// ---- Builds of the kernels -------------------------------------------------------------
//
// The same IEEE operations in every build (no FMA is enabled with AVX2), so every build
// gives the same bits. AVX2 gives the index arithmetic whole 256-bit integer lanes and
// reads the neighbour pairs with one load each.

struct MotionKernels
{
    void (*rotateIn)(const MotionContext &cx, int rowBegin, int rowEnd);
    void (*rotateBack)(const MotionContext &cx, int rowBegin, int rowEnd);
};

void rotateInBaseline(const MotionContext &cx, int rowBegin, int rowEnd)
{
    rotateInBody<LaneLoads>(cx, rowBegin, rowEnd);
}

void rotateBackBaseline(const MotionContext &cx, int rowBegin, int rowEnd)
{
    rotateBackBody<LaneLoads>(cx, rowBegin, rowEnd);
}

__attribute__((target("avx"))) void rotateInAvx(const MotionContext &cx, int rowBegin, int rowEnd)
{
    rotateInBody<LaneLoads>(cx, rowBegin, rowEnd);
}

__attribute__((target("avx"))) void rotateBackAvx(const MotionContext &cx, int rowBegin, int rowEnd)
{
    rotateBackBody<LaneLoads>(cx, rowBegin, rowEnd);
}

__attribute__((target("avx2"), flatten)) void rotateInAvx2(const MotionContext &cx, int rowBegin,
                                                  int rowEnd)
{
    // A one-column frame has no neighbour pairs.
    if (cx.width < 2)
        rotateInBody<LaneLoads>(cx, rowBegin, rowEnd);
    else
        rotateInBody<PairLoads>(cx, rowBegin, rowEnd);
}

// The square has at least two columns, so there is always a pair.
__attribute__((target("avx2"), flatten)) void rotateBackAvx2(const MotionContext &cx, int rowBegin,
                                                    int rowEnd)
{
    rotateBackBody<PairLoads>(cx, rowBegin, rowEnd);
}

const MotionKernels &motionKernels()
{
    static constexpr MotionKernels baseline {rotateInBaseline, rotateBackBaseline};
    static constexpr MotionKernels avx {rotateInAvx, rotateBackAvx};
    static constexpr MotionKernels avx2 {rotateInAvx2, rotateBackAvx2};
    return kernelsFor(baseline, avx, avx2);
}

// rowBlur = max(rowBlur, columnBlur) (min when inverting) over the columns [c0, c1) of
// every row. Each kind-3 task does it for its own columns right after their blurs, so the
// combine runs in parallel rather than on the calling thread between the kinds.
void combineColumns(const MotionContext &cx, int c0, int c1)
{
    const std::size_t M = std::size_t(cx.side);
    for (std::size_t row = 0; row < M; ++row) {
        float *a = cx.rowBlur + row * M;
        const float *b = cx.columnBlur + row * M;
        if (cx.inverting) {
            for (int k = c0; k < c1; ++k)
                a[k] = std::min(a[k], b[k]);
        } else {
            for (int k = c0; k < c1; ++k)
                a[k] = std::max(a[k], b[k]);
        }
    }
}

void runKind(const MotionContext &cx, QList<s_taskMotion> *tasks, int kind, int directEnd)
{
    if (tasks) {
        QtConcurrent::blockingFilter(*tasks, motionTask);
        return;
    }
    motionTask(s_taskMotion {&cx, kind, 0, directEnd});
}

} // namespace

bool motionTask(const s_taskMotion &task)
{
    const MotionContext &cx = *task.context;
    const int M = cx.side;
    const MotionKernels &k = motionKernels();
    switch (task.kind) {
    case 1:
        k.rotateIn(cx, task.begin, std::min(task.end, M));
        break;
    case 2:
        boxRowPasses(cx.radii, M, task.begin, std::min(task.end, M), cx.rotated, cx.rowBlur);
        break;
    case 3:
        boxColumnPasses(cx.radii, M, M, task.begin, std::min(task.end, M), cx.rotated,
                        cx.columnBlur);
        combineColumns(cx, task.begin, std::min(task.end, M));
        break;
    case 4:
        k.rotateBack(cx, task.begin, std::min(task.end, cx.height));
        break;
    default:
        break;
    }
    return true;
}

namespace {

// Checks the frame and returns the square's side; throws as MotionBlur documents.
std::int64_t checkedSide(int width, int height, std::size_t inputSize)
{
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("MotionBlur: width and height must be positive");
    const std::size_t n = std::size_t(width) * std::size_t(height);
    if (inputSize != n)
        throw std::invalid_argument("MotionBlur: input does not hold width x height values");
    const std::int64_t M = squareSide(width, height);
    if (M * M > std::numeric_limits<std::int32_t>::max())
        throw std::length_error("MotionBlur: frame too large for the rotation square");
    return M;
}

void logCall(int width, int height)
{
    const int t = effectThreadCount();
    qWarning("MotionBlur(): [%d x %d], useThreads = %s, threadCnt = %d\n", width, height,
             t >= 2 ? "yes" : "no", 2 * t);
}

} // namespace

void MotionBlur(WorkArea &wa, int width, int height, const std::vector<float> &input,
                std::vector<float> &output, bool inverting, float sigma)
{
    checkedSide(width, height, input.size());
    output.resize(std::size_t(width) * std::size_t(height));
    logCall(width, height);
    const float *in = input.data();
    float *out = output.data();
    glowBands(wa, width, height, &in, &out, 1, inverting, sigma);
}

void MotionBlurChannels(WorkArea &wa, int width, int height,
                        const std::array<const std::vector<float> *, 3> &inputs,
                        const std::array<std::vector<float> *, 3> &outputs, bool inverting,
                        float sigma)
{
    for (const std::vector<float> *input : inputs)
        checkedSide(width, height, input->size());
    std::array<const float *, 3> in {};
    std::array<float *, 3> out {};
    for (std::size_t k = 0; k < 3; ++k) {
        outputs[k]->resize(std::size_t(width) * std::size_t(height));
        in[k] = inputs[k]->data();
        out[k] = outputs[k]->data();
    }
    MotionBlurChannels(wa, width, height, in.data(), out.data(), 3, inverting, sigma);
}

void MotionBlurChannels(WorkArea &wa, int width, int height, const float *const *inputs,
                        float *const *outputs, int channels, bool inverting, float sigma)
{
    checkedSide(width, height, std::size_t(width) * std::size_t(height));
    for (int k = 0; k < channels; ++k)
        logCall(width, height);
    glowBands(wa, width, height, inputs, outputs, channels, inverting, sigma);
}

namespace detail {

void motionBlurByKinds(WorkArea &wa, int width, int height, const std::vector<float> &input,
                       std::vector<float> &output, bool inverting, float sigma)
{
    const std::int64_t M = checkedSide(width, height, input.size());
    const std::int64_t m = M - 1;
    const std::size_t n = std::size_t(width) * std::size_t(height);

    output.assign(n, inverting ? 1.0f : 0.0f);
    const std::size_t squareSize = std::size_t(M * M);
    wa.squareA.resize(squareSize);
    wa.squareB.resize(squareSize);
    wa.squareC.resize(squareSize);

    MotionContext cx;
    cx.input = input.data();
    cx.output = output.data();
    cx.rotated = wa.squareA.data();
    cx.rowBlur = wa.squareB.data();
    cx.columnBlur = wa.squareC.data();
    cx.width = width;
    cx.height = height;
    cx.side = int(M);
    cx.centreX = float(width) * 0.5f;
    cx.centreY = float(height) * 0.5f;
    cx.squareCentre = float(m) * 0.5f;
    cx.sigma = sigma;
    cx.inverting = inverting;
    cx.radii = boxesForGauss(sigma);

    const int t = effectThreadCount();
    logCall(width, height);

    QList<s_taskMotion> lists[4];
    if (t >= 2) {
        const int T = 2 * t;
        const int chunk = int((m + T) / T);
        for (int kind = 1; kind <= 3; ++kind) {
            int b = 0;
            for (;;) {
                lists[kind - 1].append(s_taskMotion {&cx, kind, b, b + chunk});
                if (b + chunk > m)
                    break;
                b += chunk;
            }
        }
        const int chunk4 = (height + T - 1) / T;
        for (int b = 0; b < height; b += chunk4)
            lists[3].append(s_taskMotion {&cx, 4, b, b + chunk4});
    }
    auto list = [&](int kind) { return t >= 2 ? &lists[kind - 1] : nullptr; };

    for (int i = 0; i < kAngles; ++i) {
        const float angle = float(i * 0.2243994752564138 + 0.0872664600610733);
        cx.cosine = std::cos(angle);
        cx.sine = std::sin(angle);
        runKind(cx, list(1), 1, cx.side);
        runKind(cx, list(2), 2, cx.side);
        runKind(cx, list(3), 3, cx.side);
        runKind(cx, list(4), 4, height);
    }
}

} // namespace detail

} // namespace Kesto
