#include "imaging/effect/GlowBands.h"

#include "imaging/effect/BilinearPairs.h"
#include "imaging/effect/BoxBlur.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/KernelIsa.h"
#include "imaging/effect/RangeTasks.h"
#include "imaging/effect/WorkArea.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace Kesto {

namespace {

constexpr int kAngles = 7;

// One angle of the glow: the frame, the square and the rotation.
struct Geometry
{
    int W, H, M;
    float cx, cy, c; // frame centre and square centre
    float cosine, sine;
};

// Where a rotated slab lives: element (i, j) of the square at data[(i - row0) * stride +
// (j - col0)] of each channel.
struct Slab
{
    float *const *data;
    int channels;
    int row0, col0;
    std::size_t stride;
};

using detail::clampIndex;
using detail::floorFast;

// ---- Rotate in -------------------------------------------------------------------------
//
// The bilinear sample of the frame at u = cx + (j - c) cos - (i - c) sin,
// v = cy + (j - c) sin + (i - c) cos, with the border pixels repeated, for rows [r0, r1)
// and columns [c0, c1) of the square. The same operations in the same order as the plain
// kernel, so the samples are its bits.

void rotateInScalar(const Geometry &g, const float *const *in, int r0, int r1, int c0, int c1,
                    const Slab &out)
{
    for (int i = r0; i < r1; ++i) {
        const float di = float(i) - g.c;
        const float rowU = di * g.sine;
        const float rowV = di * g.cosine;
        const std::size_t rowOffset = std::size_t(i - out.row0) * out.stride - std::size_t(out.col0);
        for (int j = c0; j < c1; ++j) {
            const float dj = float(j) - g.c;
            const float u = g.cx + dj * g.cosine - rowU;
            const float v = g.cy + dj * g.sine + rowV;
            const detail::BilinearTap tap = detail::bilinearTap(u, v, g.W, g.H);
            for (int k = 0; k < out.channels; ++k)
                out.data[k][rowOffset + std::size_t(j)] = detail::sampleAt(in[k], tap);
        }
    }
}

// Columns of the square rotated in one sweep down the rows: a block's rows read
// neighbouring lines of the frame, which then stay in the first-level cache from one row
// to the next, where a whole slab row would cross the frame on a slant.
constexpr int kRotateBlock = 64;

// Channels is the number of channels, fixed at compile time so that the loads of the
// channels unroll: the eight indices of one row stay in registers for all of them.
template <int Channels>
__attribute__((target("avx2"))) void rotateInAvx2Block(const Geometry &g, const float *const *in,
                                                       int r0, int r1, int c0, int c1,
                                                       const Slab &out)
{
    const __m256 lane = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    const __m256i laneI = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 c = _mm256_set1_ps(g.c);
    const __m256 cx = _mm256_set1_ps(g.cx);
    const __m256 cy = _mm256_set1_ps(g.cy);
    const __m256 cosine = _mm256_set1_ps(g.cosine);
    const __m256 sine = _mm256_set1_ps(g.sine);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i oneI = _mm256_set1_epi32(1);
    const __m256i lastY = _mm256_set1_epi32(g.H - 1);
    const __m256i width = _mm256_set1_epi32(g.W);
    std::array<const float *, Channels> src;
    std::array<float *, Channels> dst;
    for (int k = 0; k < Channels; ++k) {
        src[std::size_t(k)] = in[k];
        dst[std::size_t(k)] = out.data[k];
    }
    for (int i = r0; i < r1; ++i) {
        const float di = float(i) - g.c;
        const __m256 rowU = _mm256_set1_ps(di * g.sine);
        const __m256 rowV = _mm256_set1_ps(di * g.cosine);
        const std::size_t rowOffset = std::size_t(i - out.row0) * out.stride - std::size_t(out.col0);
        for (int j = c0; j < c1; j += 8) {
            // float(j) + k is exact, as float(j + k) in the scalar loop.
            const __m256 dj = _mm256_sub_ps(_mm256_add_ps(_mm256_set1_ps(float(j)), lane), c);
            const __m256 u = _mm256_sub_ps(_mm256_add_ps(cx, _mm256_mul_ps(dj, cosine)), rowU);
            const __m256 v = _mm256_add_ps(_mm256_add_ps(cy, _mm256_mul_ps(dj, sine)), rowV);
            const __m256 tu = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(u));
            const __m256 tv = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(v));
            const __m256 fu
                = _mm256_blendv_ps(tu, _mm256_sub_ps(tu, one), _mm256_cmp_ps(tu, u, _CMP_GT_OQ));
            const __m256 fv
                = _mm256_blendv_ps(tv, _mm256_sub_ps(tv, one), _mm256_cmp_ps(tv, v, _CMP_GT_OQ));
            const __m256 fx = _mm256_sub_ps(u, fu);
            const __m256 fy = _mm256_sub_ps(v, fv);
            const __m256 gx = _mm256_sub_ps(one, fx);
            const __m256 gy = _mm256_sub_ps(one, fy);
            const __m256i iu = _mm256_cvttps_epi32(fu);
            const __m256i iv = _mm256_cvttps_epi32(fv);
            const __m256i y0
                = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(iv, zero), lastY), width);
            const __m256i y1 = _mm256_mullo_epi32(
                _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(iv, oneI), zero), lastY), width);
            const __m256i s = detail::pairStart(iu, g.W - 1);
            const detail::PairPick pick = detail::pairPick(iu, g.W - 1);
            // The upper row of every channel, then the lower one.
            __m256 top[Channels];
            const __m256i start0 = _mm256_add_epi32(y0, s);
            for (int k = 0; k < Channels; ++k) {
                __m256 p00, p01;
                detail::pickPairs(src[std::size_t(k)], start0, pick, p00, p01);
                top[k]
                    = _mm256_add_ps(_mm256_mul_ps(gx, p00), _mm256_mul_ps(fx, p01));
            }
            const __m256i start1 = _mm256_add_epi32(y1, s);
            // Lanes past c1 sample in-frame positions too (the indices are clamped); only
            // their stores are left out.
            const bool whole = j + 8 <= c1;
            const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(c1 - j), laneI);
            for (int k = 0; k < Channels; ++k) {
                __m256 p10, p11;
                detail::pickPairs(src[std::size_t(k)], start1, pick, p10, p11);
                const __m256 bottom
                    = _mm256_add_ps(_mm256_mul_ps(gx, p10), _mm256_mul_ps(fx, p11));
                const __m256 value = _mm256_add_ps(_mm256_mul_ps(gy, top[k]),
                                                   _mm256_mul_ps(fy, bottom));
                float *o = dst[std::size_t(k)] + rowOffset + std::size_t(j);
                if (whole)
                    _mm256_storeu_ps(o, value);
                else
                    _mm256_maskstore_ps(o, keep, value);
            }
        }
    }
}

__attribute__((target("avx2"))) void rotateInAvx2(const Geometry &g, const float *const *in,
                                                  int r0, int r1, int c0, int c1, const Slab &out)
{
    if (g.W < 2) {
        // A one-column frame has no neighbour pairs.
        rotateInScalar(g, in, r0, r1, c0, c1, out);
        return;
    }
    auto block = rotateInAvx2Block<kMaxGlowChannels>;
    switch (out.channels) {
    case 1: block = rotateInAvx2Block<1>; break;
    case 2: block = rotateInAvx2Block<2>; break;
    case 3: block = rotateInAvx2Block<3>; break;
    default: break;
    }
    for (int b = c0; b < c1; b += kRotateBlock)
        block(g, in, r0, r1, b, std::min(b + kRotateBlock, c1), out);
}

// ---- Rotate back -----------------------------------------------------------------------
//
// For the output pixels of rows [y0, y1), columns [xBegin[y], xEnd[y]) whose bilinear cell
// (iu, iv), clamped into the square, lies in the tile [i0, i1) x [j0, j1): the bilinear
// value of the combined blurs, merged into the output by max (min when inverting). The
// combined blurs hold rows [n.row0, n.row0 + rows) and columns [n.col0, n.col0 + columns).

struct BackTarget
{
    int i0, i1, j0, j1; // the tile
    int rows, columns;  // of the combined blurs
    Slab blurs;
    float *const *out;
    bool inverting;
};

inline void rotateBackPixel(const Geometry &g, const BackTarget &t, int x, int y, float rowU,
                            float rowV)
{
    const int last = g.M - 1;
    const float dx = float(x) - g.cx;
    const float u = g.c + dx * g.cosine + rowU;
    const float v = g.c - dx * g.sine + rowV;
    const int iu = int(u);
    const int iv = int(v);
    const int iuc = clampIndex(iu, last);
    const int ivc = clampIndex(iv, last);
    if (ivc < t.i0 || ivc >= t.i1 || iuc < t.j0 || iuc >= t.j1)
        return;
    const float ax0 = float(iu) + 1.0f - u;
    const float ax1 = u - float(iu);
    const float ay0 = float(iv) + 1.0f - v;
    const float ay1 = v - float(iv);
    const std::size_t ra
        = std::size_t(clampIndex(ivc - t.blurs.row0, t.rows - 1)) * t.blurs.stride;
    const std::size_t rb
        = std::size_t(clampIndex(clampIndex(iv + 1, last) - t.blurs.row0, t.rows - 1))
        * t.blurs.stride;
    const std::size_t ca = std::size_t(clampIndex(iuc - t.blurs.col0, t.columns - 1));
    const std::size_t cb
        = std::size_t(clampIndex(clampIndex(iu + 1, last) - t.blurs.col0, t.columns - 1));
    const std::size_t o = std::size_t(y) * std::size_t(g.W) + std::size_t(x);
    for (int k = 0; k < t.blurs.channels; ++k) {
        const float *B = t.blurs.data[k];
        const float value = ax0 * ay0 * B[ra + ca] + ax1 * ay0 * B[ra + cb]
            + ax0 * ay1 * B[rb + ca] + ax1 * ay1 * B[rb + cb];
        float &out = t.out[k][o];
        if (t.inverting ? out > value : value > out)
            out = value;
    }
}

void rotateBackScalar(const Geometry &g, const BackTarget &t, int y0, int y1, const int *xBegin,
                      const int *xEnd)
{
    for (int y = y0; y < y1; ++y) {
        const float dy = float(y) - g.cy;
        const float rowU = dy * g.sine;
        const float rowV = dy * g.cosine;
        for (int x = xBegin[y - y0]; x < xEnd[y - y0]; ++x)
            rotateBackPixel(g, t, x, y, rowU, rowV);
    }
}

__attribute__((target("avx2"), always_inline)) inline __m256i clampLanes(__m256i v, __m256i top)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), top);
}

// Columns of the output merged in one sweep down the rows, for the same reason as the
// rotate-in's blocks: the rows of a block read neighbouring lines of the blurs.
constexpr int kBackBlock = 64;

template <int Channels>
__attribute__((target("avx2"))) void rotateBackAvx2Rows(const Geometry &g, const BackTarget &t,
                                                        int y0, int y1, const int *xBegin,
                                                        const int *xEnd, int blockBegin,
                                                        int blockEnd)
{
    const __m256 lane = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    const __m256i laneI = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 c = _mm256_set1_ps(g.c);
    const __m256 cx = _mm256_set1_ps(g.cx);
    const __m256 cosine = _mm256_set1_ps(g.cosine);
    const __m256 sine = _mm256_set1_ps(g.sine);
    const __m256i oneI = _mm256_set1_epi32(1);
    const __m256i last = _mm256_set1_epi32(g.M - 1);
    // ivc >= i0 and ivc < i1 as i0 - 1 < ivc < i1, and the same for the columns.
    const __m256i below = _mm256_set1_epi32(t.i0 - 1);
    const __m256i above = _mm256_set1_epi32(t.i1);
    const __m256i left = _mm256_set1_epi32(t.j0 - 1);
    const __m256i right = _mm256_set1_epi32(t.j1);
    const __m256i row0 = _mm256_set1_epi32(t.blurs.row0);
    const __m256i col0 = _mm256_set1_epi32(t.blurs.col0);
    const __m256i lastRow = _mm256_set1_epi32(t.rows - 1);
    const __m256i lastColumn = _mm256_set1_epi32(t.columns - 1);
    const __m256i lastPair = _mm256_set1_epi32(t.columns - 2);
    const __m256i stride = _mm256_set1_epi32(int(t.blurs.stride));
    std::array<const float *, Channels> src;
    std::array<float *, Channels> dst;
    for (int k = 0; k < Channels; ++k) {
        src[std::size_t(k)] = t.blurs.data[k];
        dst[std::size_t(k)] = t.out[k];
    }
    for (int y = y0; y < y1; ++y) {
        const int xs = std::max(xBegin[y - y0], blockBegin);
        const int xe = std::min(xEnd[y - y0], blockEnd);
        if (xs >= xe)
            continue;
        const float dy = float(y) - g.cy;
        const __m256 rowU = _mm256_set1_ps(dy * g.sine);
        const __m256 rowV = _mm256_set1_ps(dy * g.cosine);
        const std::size_t rowOffset = std::size_t(y) * std::size_t(g.W);
        for (int x = xs; x < xe; x += 8) {
            const __m256 dx = _mm256_sub_ps(_mm256_add_ps(_mm256_set1_ps(float(x)), lane), cx);
            const __m256 u = _mm256_add_ps(_mm256_add_ps(c, _mm256_mul_ps(dx, cosine)), rowU);
            const __m256 v = _mm256_add_ps(_mm256_sub_ps(c, _mm256_mul_ps(dx, sine)), rowV);
            const __m256i iu = _mm256_cvttps_epi32(u);
            const __m256i iv = _mm256_cvttps_epi32(v);
            const __m256i iuc = clampLanes(iu, last);
            const __m256i ivc = clampLanes(iv, last);
            // Pixels outside the tile belong to other tiles, which other threads may be
            // writing, and lanes past the row's range to no one: neither read nor write them.
            const __m256i inside = _mm256_and_si256(
                _mm256_and_si256(
                    _mm256_and_si256(_mm256_cmpgt_epi32(ivc, below), _mm256_cmpgt_epi32(above, ivc)),
                    _mm256_and_si256(_mm256_cmpgt_epi32(iuc, left), _mm256_cmpgt_epi32(right, iuc))),
                _mm256_cmpgt_epi32(_mm256_set1_epi32(xe - x), laneI));
            if (_mm256_testz_si256(inside, inside))
                continue;
            const __m256 fu = _mm256_cvtepi32_ps(iu);
            const __m256 fv = _mm256_cvtepi32_ps(iv);
            const __m256 ax0 = _mm256_sub_ps(_mm256_add_ps(fu, one), u);
            const __m256 ax1 = _mm256_sub_ps(u, fu);
            const __m256 ay0 = _mm256_sub_ps(_mm256_add_ps(fv, one), v);
            const __m256 ay1 = _mm256_sub_ps(v, fv);
            const __m256 w00 = _mm256_mul_ps(ax0, ay0);
            const __m256 w10 = _mm256_mul_ps(ax1, ay0);
            const __m256 w01 = _mm256_mul_ps(ax0, ay1);
            const __m256 w11 = _mm256_mul_ps(ax1, ay1);
            const __m256i ra = _mm256_mullo_epi32(clampLanes(_mm256_sub_epi32(ivc, row0), lastRow), stride);
            const __m256i rb = _mm256_mullo_epi32(
                clampLanes(_mm256_sub_epi32(clampLanes(_mm256_add_epi32(iv, oneI), last), row0), lastRow),
                stride);
            const __m256i ca = clampLanes(_mm256_sub_epi32(iuc, col0), lastColumn);
            const __m256i cb = clampLanes(
                _mm256_sub_epi32(clampLanes(_mm256_add_epi32(iu, oneI), last), col0), lastColumn);
            const __m256i pairStart = _mm256_min_epi32(ca, lastPair);
            const detail::PairPick pick = detail::pairPickAt(pairStart, ca, cb);
            // The upper row of every channel, then the lower one, so that one row's eight
            // indices stay in registers for all channels.
            __m256 upper[Channels];
            const __m256i startA = _mm256_add_epi32(ra, pairStart);
            for (int k = 0; k < Channels; ++k) {
                __m256 b00, b10;
                detail::pickPairs(src[std::size_t(k)], startA, pick, b00, b10);
                upper[k]
                    = _mm256_add_ps(_mm256_mul_ps(w00, b00), _mm256_mul_ps(w10, b10));
            }
            const __m256i startB = _mm256_add_epi32(rb, pairStart);
            // Masked stores are slow on some processors; most groups lie wholly inside.
            const bool whole = _mm256_movemask_ps(_mm256_castsi256_ps(inside)) == 0xff;
            for (int k = 0; k < Channels; ++k) {
                __m256 b01, b11;
                detail::pickPairs(src[std::size_t(k)], startB, pick, b01, b11);
                const __m256 value = _mm256_add_ps(
                    _mm256_add_ps(upper[k], _mm256_mul_ps(w01, b01)),
                    _mm256_mul_ps(w11, b11));
                float *out = dst[std::size_t(k)] + rowOffset + std::size_t(x);
                const __m256 old = whole ? _mm256_loadu_ps(out) : _mm256_maskload_ps(out, inside);
                const __m256 take = t.inverting ? _mm256_cmp_ps(old, value, _CMP_GT_OQ)
                                                : _mm256_cmp_ps(value, old, _CMP_GT_OQ);
                const __m256 merged = _mm256_blendv_ps(old, value, take);
                if (whole)
                    _mm256_storeu_ps(out, merged);
                else
                    _mm256_maskstore_ps(out, inside, merged);
            }
        }
    }
}

__attribute__((target("avx2"))) void rotateBackAvx2(const Geometry &g, const BackTarget &t,
                                                    int y0, int y1, const int *xBegin,
                                                    const int *xEnd)
{
    if (t.columns < 2) {
        rotateBackScalar(g, t, y0, y1, xBegin, xEnd);
        return;
    }
    int xMin = g.W, xMax = 0;
    for (int y = y0; y < y1; ++y)
        if (xBegin[y - y0] < xEnd[y - y0]) {
            xMin = std::min(xMin, xBegin[y - y0]);
            xMax = std::max(xMax, xEnd[y - y0]);
        }
    auto rows = rotateBackAvx2Rows<kMaxGlowChannels>;
    switch (t.blurs.channels) {
    case 1: rows = rotateBackAvx2Rows<1>; break;
    case 2: rows = rotateBackAvx2Rows<2>; break;
    case 3: rows = rotateBackAvx2Rows<3>; break;
    default: break;
    }
    for (int b = xMin; b < xMax; b += kBackBlock)
        rows(g, t, y0, y1, xBegin, xEnd, b, std::min(b + kBackBlock, xMax));
}

// ---- The kernel set --------------------------------------------------------------------

struct Kernels
{
    void (*rotateIn)(const Geometry &, const float *const *, int, int, int, int, const Slab &);
    void (*rotateBack)(const Geometry &, const BackTarget &, int, int, const int *, const int *);
};

// AVX alone adds nothing to the scalar sampling; the pair loads need AVX2.
const Kernels &kernels()
{
    static constexpr Kernels scalar {rotateInScalar, rotateBackScalar};
    static constexpr Kernels avx2 {rotateInAvx2, rotateBackAvx2};
    return kernelsFor(scalar, scalar, avx2);
}

// ---- Schedule --------------------------------------------------------------------------

// A tile's side is at least this, and at least twice the halo so that the halo does not
// outweigh the tile.
constexpr int kMinTileSide = 256;

struct Plan
{
    Geometry g; // the frame and the square; cosine and sine of the first angle
    std::array<int, 3> radii;
    int halo;
    int side;       // of a tile
    int tilesAcross; // tiles per band
    int tiles;
    int slabSide;   // largest slab: side + 1 + 2 halo, at most M
    std::size_t perWorker; // floats of scratch per worker
    int channels;
    bool inverting;
    const float *const *in;
    float *const *out;
};

// Scratch of one worker: the rotated slab of each channel, the column blurs and the row
// blurs, both shared by the channels in turn. A channel's combined blurs go back into its
// rotated slab, which the column blurs leave free, and wait there for the rotate-back.
struct Scratch
{
    std::array<float *, kMaxGlowChannels> rotated;
    float *columns;
    float *rows;
};

// Floats of one rotated slab (also the size of the column blurs) and of the row blurs.
struct ScratchSizes
{
    std::size_t slab;
    std::size_t rowBlur;
};

ScratchSizes scratchSizes(int side, int slabSide, int M)
{
    return {std::size_t(slabSide) * std::size_t(slabSide),
            std::size_t(std::min(side + 1, M)) * std::size_t(slabSide)};
}

Scratch scratchAt(const Plan &p, float *base)
{
    const ScratchSizes z = scratchSizes(p.side, p.slabSide, p.g.M);
    Scratch s {};
    for (int k = 0; k < p.channels; ++k)
        s.rotated[std::size_t(k)] = base + std::size_t(k) * z.slab;
    s.columns = base + std::size_t(p.channels) * z.slab;
    s.rows = s.columns + z.slab;
    return s;
}

std::size_t scratchFloats(int channels, int side, int slabSide, int M)
{
    const ScratchSizes z = scratchSizes(side, slabSide, M);
    return std::size_t(channels + 1) * z.slab + z.rowBlur;
}

// Output rows of the tile and, per row, a range of columns that holds every pixel whose
// cell lies in the tile (a little more: the ranges are widened by two pixels). The tile's
// edges on the square's border move out by two samples: positions lie inside [0, M - 1],
// but a clamped index there still belongs to the border tile.
struct Footprint
{
    int y0 = 0, y1 = 0;
    std::vector<int> xBegin, xEnd;
    // Bounds of (u, v) over those ranges: the part of the tile the pixels read.
    double uMin, uMax, vMin, vMax;
};

bool footprint(const Geometry &g, int i0, int i1, int j0, int j1, Footprint &f)
{
    const double c = g.c, cx = g.cx, cy = g.cy, co = g.cosine, si = g.sine;
    const double u0 = j0 == 0 ? -2.0 : j0, u1 = j1 == g.M ? g.M + 2.0 : j1;
    const double v0 = i0 == 0 ? -2.0 : i0, v1 = i1 == g.M ? g.M + 2.0 : i1;
    // Frame rows of the tile's corners: dy = (u - c) sin + (v - c) cos.
    double yMin = 1e300, yMax = -1e300;
    for (double u : {u0, u1})
        for (double v : {v0, v1}) {
            const double y = cy + (u - c) * si + (v - c) * co;
            yMin = std::min(yMin, y);
            yMax = std::max(yMax, y);
        }
    f.y0 = int(std::max(0.0, std::floor(yMin) - 2.0));
    f.y1 = int(std::min(double(g.H), std::ceil(yMax) + 3.0));
    if (f.y0 >= f.y1)
        return false;
    const std::size_t n = std::size_t(f.y1 - f.y0);
    f.xBegin.assign(n, 0);
    f.xEnd.assign(n, 0);
    f.uMin = f.vMin = 1e300;
    f.uMax = f.vMax = -1e300;
    bool any = false;
    for (int y = f.y0; y < f.y1; ++y) {
        const double dy = double(y) - cy;
        // u = c + dx cos + dy sin in [u0, u1); v = c - dx sin + dy cos in [v0, v1).
        const double base = c + dy * si;
        const double vBase = c + dy * co;
        const double lo = std::max((u0 - base) / co, (vBase - v1) / si);
        const double hi = std::min((u1 - base) / co, (vBase - v0) / si);
        const double xs = std::max(0.0, std::floor(cx + lo) - 2.0);
        const double xe = std::min(double(g.W), std::ceil(cx + hi) + 3.0);
        if (xs >= xe)
            continue;
        f.xBegin[std::size_t(y - f.y0)] = int(xs);
        f.xEnd[std::size_t(y - f.y0)] = int(xe);
        any = true;
        for (double x : {xs, xe - 1.0}) {
            const double dx = x - cx;
            const double u = c + dx * co + dy * si;
            const double v = c - dx * si + dy * co;
            f.uMin = std::min(f.uMin, u);
            f.uMax = std::max(f.uMax, u);
            f.vMin = std::min(f.vMin, v);
            f.vMax = std::max(f.vMax, v);
        }
    }
    return any;
}

// One tile of one angle, start to end. beforeBack() runs once the tile's blurs are
// combined, before the rotate-back writes into the output.
template <class BeforeBack>
void runTile(const Plan &p, const Geometry &g, const Kernels &kern, int tile, const Scratch &s,
             Footprint &f, BeforeBack &&beforeBack)
{
    const int M = g.M;
    const int i0 = (tile / p.tilesAcross) * p.side;
    const int j0 = (tile % p.tilesAcross) * p.side;
    const int i1 = std::min(i0 + p.side, M);
    const int j1 = std::min(j0 + p.side, M);
    if (!footprint(g, i0, i1, j0, j1, f))
        return;
    // The combined blurs that the pixels read: their cells and the next row and column,
    // within the tile and one more row and column.
    const int ni0 = std::max(i0, int(std::floor(f.vMin)) - 1);
    const int ni1 = std::min(std::min(i1 + 1, M), int(std::floor(f.vMax)) + 3);
    const int nj0 = std::max(j0, int(std::floor(f.uMin)) - 1);
    const int nj1 = std::min(std::min(j1 + 1, M), int(std::floor(f.uMax)) + 3);
    if (ni0 >= ni1 || nj0 >= nj1)
        return;
    // The slab: the halo above and below for the column blurs, left and right for the row
    // blurs. Its corners are read by neither and are not rotated in.
    const int h = p.halo;
    const int si0 = std::max(0, ni0 - h), si1 = std::min(M, ni1 + h);
    const int sj0 = std::max(0, nj0 - h), sj1 = std::min(M, nj1 + h);
    const std::size_t stride = std::size_t(sj1 - sj0);
    const Slab rotated {s.rotated.data(), p.channels, si0, sj0, stride};
    kern.rotateIn(g, p.in, ni0, ni1, sj0, sj1, rotated);
    kern.rotateIn(g, p.in, si0, ni0, nj0, nj1, rotated);
    kern.rotateIn(g, p.in, ni1, si1, nj0, nj1, rotated);

    const int rows = ni1 - ni0;
    const int columns = nj1 - nj0;
    const std::size_t first = std::size_t(nj0 - sj0);
    for (int k = 0; k < p.channels; ++k) {
        float *rot = s.rotated[std::size_t(k)];
        float *rowBlur = s.rows;
        // Rows first: the column blurs use the rotated slab as scratch.
        boxRowPasses(p.radii, int(stride), 0, rows, rot + std::size_t(ni0 - si0) * stride,
                     rowBlur);
        boxColumnPasses(p.radii, int(stride), si1 - si0, int(first), int(first) + columns, rot,
                        s.columns);
        // The column blurs are done with the slab's columns [first, first + columns): the
        // combined blurs take their place.
        for (int r = 0; r < rows; ++r) {
            const float *a = rowBlur + std::size_t(r) * stride + first;
            const std::size_t at = std::size_t(r + ni0 - si0) * stride + first;
            const float *b = s.columns + at;
            float *combined = rot + at;
            if (p.inverting)
                for (int q = 0; q < columns; ++q)
                    combined[q] = std::min(a[q], b[q]);
            else
                for (int q = 0; q < columns; ++q)
                    combined[q] = std::max(a[q], b[q]);
        }
    }
    std::array<float *, kMaxGlowChannels> blurs {};
    for (int k = 0; k < p.channels; ++k)
        blurs[std::size_t(k)] = s.rotated[std::size_t(k)] + std::size_t(ni0 - si0) * stride + first;
    const BackTarget target {i0, i1, j0, j1, rows, columns,
                             Slab {blurs.data(), p.channels, ni0, nj0, stride}, p.out,
                             p.inverting};
    beforeBack();
    kern.rotateBack(g, target, f.y0, f.y1, f.xBegin.data(), f.xEnd.data());
}

} // namespace

namespace detail {
int glowTileSide(int halo)
{
    const long long side = std::max<long long>(kMinTileSide, 2LL * halo);
    return int(std::min<long long>(side, WorkArea::kMaxSquareSide));
}
} // namespace detail

void glowBands(WorkArea &wa, int width, int height, const float *const *inputs,
               float *const *outputs, int channels, bool inverting, float sigma)
{
    channels = std::min(channels, kMaxGlowChannels);
    if (channels <= 0)
        return;
    const int M = int(squareSide(width, height));

    Plan p;
    p.g = Geometry {width, height, M, float(width) * 0.5f, float(height) * 0.5f,
                    float(M - 1) * 0.5f, 1.0f, 0.0f};
    p.radii = boxesForGauss(sigma);
    // A box radius beyond the square reaches no further than the square.
    p.halo = int(std::min<long long>(
        (long long)p.radii[0] + p.radii[1] + p.radii[2], (long long)M));
    p.side = detail::glowTileSide(p.halo);
    p.tilesAcross = (M + p.side - 1) / p.side;
    p.tiles = p.tilesAcross * p.tilesAcross;
    p.slabSide = int(std::min<long long>(M, (long long)p.side + 1 + 2LL * p.halo));
    p.perWorker = scratchFloats(channels, p.side, p.slabSide, M);
    p.channels = channels;
    p.inverting = inverting;
    p.in = inputs;
    p.out = outputs;

    const int threads = effectThreadCount();
    const int workers = threads >= 2 ? std::min(threads, kAngles * p.tiles) : 1;
    wa.reserveBandScratch(std::size_t(workers) * p.perWorker);
    float *scratch = wa.bandScratch.data();

    const float fill = inverting ? 1.0f : 0.0f;
    runRangeTasks(height, 16, [&](int y0, int y1) {
        for (int k = 0; k < channels; ++k)
            std::fill(outputs[k] + std::size_t(y0) * std::size_t(width),
                      outputs[k] + std::size_t(y1) * std::size_t(width), fill);
    });

    std::array<Geometry, kAngles> angles;
    for (int i = 0; i < kAngles; ++i) {
        const float angle = float(i * 0.2243994752564138 + 0.0872664600610733);
        angles[std::size_t(i)] = p.g;
        angles[std::size_t(i)].cosine = std::cos(angle);
        angles[std::size_t(i)].sine = std::sin(angle);
    }

    // One parallel region for all angles. Tiles are handed out angle by angle to whichever
    // worker is free. Each pixel belongs to one tile of an angle, so the tiles of one angle
    // never write the same output sample; a tile of the next angle may rotate in, blur and
    // combine at once, but merges into the output only when every tile of the angle
    // before has merged. The output thus sees the angles in order whatever the thread
    // count, and the workers that finish an angle early carry on with the next one
    // instead of waiting at a barrier.
    // Within an angle the tiles nearest the centre go first: the frame covers them whole,
    // while the tiles at the square's edges hold little or nothing of it and fill the
    // gaps at the end.
    std::vector<int> order(std::size_t(p.tiles));
    for (int t = 0; t < p.tiles; ++t)
        order[std::size_t(t)] = t;
    auto distance = [&](int t) {
        // Twice the offsets of the tile's centre from the square's.
        const long long i0 = (t / p.tilesAcross) * (long long)p.side;
        const long long j0 = (t % p.tilesAcross) * (long long)p.side;
        const long long di = i0 + std::min<long long>(i0 + p.side, M) - M;
        const long long dj = j0 + std::min<long long>(j0 + p.side, M) - M;
        return di * di + dj * dj;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return distance(a) < distance(b); });

    const Kernels &kern = kernels();
    const int items = kAngles * p.tiles;
    std::atomic<int> next {0};
    std::array<std::atomic<int>, kAngles> merged {};
    for (std::atomic<int> &m : merged)
        m.store(0, std::memory_order_relaxed);
    runSlots(workers, [&](int slot) {
        const Scratch s = scratchAt(p, scratch + std::size_t(slot) * p.perWorker);
        Footprint f;
        for (int item = next.fetch_add(1, std::memory_order_relaxed); item < items;
             item = next.fetch_add(1, std::memory_order_relaxed)) {
            const int angle = item / p.tiles;
            const int tile = order[std::size_t(item % p.tiles)];
            runTile(p, angles[std::size_t(angle)], kern, tile, s, f, [&] {
                if (angle == 0)
                    return;
                // Every tile of the angle before was claimed before this one, by a
                // worker that is running it now, so the wait ends.
                const std::atomic<int> &before = merged[std::size_t(angle - 1)];
                for (int spins = 0; before.load(std::memory_order_acquire) < p.tiles; ++spins) {
                    if (spins < 64)
                        _mm_pause();
                    else
                        std::this_thread::yield();
                }
            });
            merged[std::size_t(angle)].fetch_add(1, std::memory_order_release);
        }
    });
}

} // namespace Kesto
