#pragma once

// Pieces of the bilinear sampling that the glow's rotations share: the whole-square kernels
// of MotionBlur and the banded ones of GlowBands must read the same floats and round the
// same way, so they take them from here.

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Kesto {
namespace detail {

__attribute__((always_inline)) inline int clampIndex(int i, int last)
{
    return std::min(std::max(i, 0), last);
}

// floorf without the library call the baseline ISA needs for it; exact for the positions
// here, which stay far inside the int range.
__attribute__((always_inline)) inline float floorFast(float v)
{
    const float t = float(int(v));
    return t > v ? t - 1.0f : t;
}

// Where one bilinear sample at (u, v) of a W x H image reads, the border pixels repeated:
// its two columns, the offsets of its two rows, and the weights of the second of each.
struct BilinearTap
{
    int x0, x1;
    std::size_t y0, y1;
    float fx, fy;
};

__attribute__((always_inline)) inline BilinearTap bilinearTap(float u, float v, int W, int H)
{
    const float fu = floorFast(u);
    const float fv = floorFast(v);
    const int iu = int(fu);
    const int iv = int(fv);
    return {clampIndex(iu, W - 1),
            clampIndex(iu + 1, W - 1),
            std::size_t(clampIndex(iv, H - 1)) * std::size_t(W),
            std::size_t(clampIndex(iv + 1, H - 1)) * std::size_t(W),
            u - fu,
            v - fv};
}

// The sample of image p at a tap; every scalar path of the rotations rounds this way.
__attribute__((always_inline)) inline float sampleAt(const float *p, const BilinearTap &t)
{
    return (1.0f - t.fy) * ((1.0f - t.fx) * p[t.y0 + t.x0] + t.fx * p[t.y0 + t.x1])
        + t.fy * ((1.0f - t.fx) * p[t.y1 + t.x0] + t.fx * p[t.y1 + t.x1]);
}

typedef unsigned PairIndices __attribute__((vector_size(32)));

// Eight neighbour pairs of one image row each, one 64-bit load per pair: lane k gets
// left = base[start[k]] and right = base[start[k] + 1]. Half the loads of two float loads
// per lane; hardware gathers measured no faster than these loads on the processors we
// render on. The indices are taken out of the register lane by lane rather than through
// memory, so the loads need not wait for a store to reach them; they are never negative,
// and as unsigned values they address without a sign extension.
__attribute__((target("avx2"), always_inline)) inline void loadPairs(const float *base,
                                                                      __m256i start,
                                                                      __m256 &left, __m256 &right)
{
    const PairIndices index = reinterpret_cast<PairIndices>(start);
    auto pair = [&](int k) {
        double v;
        std::memcpy(&v, base + index[k], sizeof v);
        return v;
    };
    const __m256 g0 = _mm256_castpd_ps(_mm256_setr_pd(pair(0), pair(1), pair(2), pair(3)));
    const __m256 g1 = _mm256_castpd_ps(_mm256_setr_pd(pair(4), pair(5), pair(6), pair(7)));
    left = _mm256_castpd_ps(_mm256_permute4x64_pd(
        _mm256_castps_pd(_mm256_shuffle_ps(g0, g1, _MM_SHUFFLE(2, 0, 2, 0))), _MM_SHUFFLE(3, 1, 2, 0)));
    right = _mm256_castpd_ps(_mm256_permute4x64_pd(
        _mm256_castps_pd(_mm256_shuffle_ps(g0, g1, _MM_SHUFFLE(3, 1, 3, 1))), _MM_SHUFFLE(3, 1, 2, 0)));
}

// Which side of its pair each lane's two neighbours take: first from the left float where
// pickLeft0 is set, second where pickLeft1 is set. The masks depend only on the columns,
// so the rows of a bilinear sample and the channels of a frame share them.
struct PairPick
{
    __m256 pickLeft0;
    __m256 pickLeft1;
};

// Pairs that start at clamp(iu, 0, last - 1) stay inside the row even where both
// neighbours, clamp(iu, 0, last) and clamp(iu + 1, 0, last), clamp to one border column:
// the first neighbour is the left float unless iu >= last, the second only when
// iu + 1 <= 0. Needs last >= 1.
__attribute__((target("avx2"), always_inline)) inline __m256i pairStart(__m256i iu, int last)
{
    return _mm256_min_epi32(_mm256_max_epi32(iu, _mm256_setzero_si256()),
                            _mm256_set1_epi32(last - 1));
}

__attribute__((target("avx2"), always_inline)) inline PairPick pairPick(__m256i iu, int last)
{
    return {_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(last), iu)),
            _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_setzero_si256(), iu))};
}

// The same masks for neighbours at columns a and b of pairs that start at column start
// (a and b are start or start + 1).
__attribute__((target("avx2"), always_inline)) inline PairPick pairPickAt(__m256i start,
                                                                         __m256i a, __m256i b)
{
    return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(a, start)),
            _mm256_castsi256_ps(_mm256_cmpeq_epi32(b, start))};
}

// The two neighbours of eight lanes from the pairs at start (indices into base).
__attribute__((target("avx2"), always_inline)) inline void pickPairs(const float *base,
                                                                      __m256i start,
                                                                      const PairPick &p,
                                                                      __m256 &first, __m256 &second)
{
    __m256 left, right;
    loadPairs(base, start, left, right);
    first = _mm256_blendv_ps(right, left, p.pickLeft0);
    second = _mm256_blendv_ps(right, left, p.pickLeft1);
}

} // namespace detail
} // namespace Kesto
