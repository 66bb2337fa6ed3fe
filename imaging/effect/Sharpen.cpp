#include "imaging/effect/Sharpen.h"

#include "imaging/datastorage/DataChannel.h"
#include "imaging/datastorage/PixelPlane.h"
#include "imaging/effect/ColorSteps.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/RangeTasks.h"
#include "imaging/effect/WorkArea.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kesto {

namespace {

inline float clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

inline float clampTo(float v, float lo, float hi)
{
    return v > lo ? (v < hi ? v : hi) : lo;
}

constexpr int kBlockRows = detail::kGuidedBlockRows;
constexpr int kStripColumns = 64;

// Row y of one quantity, valid at least for the columns [x0, x1): either a row of an image
// in memory or made into scratch (which is indexed by column, like a row).
using RowSource = std::function<const float *(int y, int x0, int x1, float *scratch)>;

// The box sums run in double: every float sample of [0, 1] adds and subtracts exactly, so a
// flat region has exactly its value as mean (and the guided filter returns it unchanged)
// and the running sums do not drift down a tall frame.
using Sum = double;

// Scratch of one task, in memory of the caller's: column sums and row buffers of two
// quantities.
struct BoxScratch
{
    // The floats that scratch for rows of the given width takes, its sums included; a
    // multiple of 16, so that scratch areas laid end to end keep the sums aligned and
    // start on cache lines of their own.
    static std::size_t floatsFor(int width)
    {
        const std::size_t w = std::size_t(width);
        const std::size_t floats = w * 2 * (sizeof(Sum) / sizeof(float)) + w * 4;
        return (floats + 15) & ~std::size_t(15);
    }

    // memory holds floatsFor(width) floats and is aligned for Sum.
    BoxScratch(int width, float *memory)
    {
        const std::size_t w = std::size_t(width);
        sumA = reinterpret_cast<Sum *>(memory);
        sumB = sumA + w;
        rowA = reinterpret_cast<float *>(sumB + w);
        rowB = rowA + w;
        meanA = rowA + 2 * w;
        meanB = rowA + 3 * w;
    }
    Sum *sumA, *sumB;
    float *rowA, *rowB, *meanA, *meanB;
};

// BoxScratch with memory of its own, for the whole-frame box means.
struct OwnedBoxScratch
{
    explicit OwnedBoxScratch(int width)
        : memory(BoxScratch::floatsFor(width) * sizeof(float) / sizeof(Sum))
        , scratch(width, reinterpret_cast<float *>(memory.data()))
    {
    }
    std::vector<Sum> memory;
    BoxScratch scratch;
};

// Four-lane vectors lower to SSE2 register pairs; they never cross a call boundary here.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float v4sf __attribute__((vector_size(16)));
typedef double v4df __attribute__((vector_size(32)));

inline v4df widen4(const float *p)
{
    v4sf v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, v4df);
}

// sums[i] += enter[i] - leave[i] over [x0, x1); either row may be null. A difference of two
// floats is exact in double, so the order of the two updates does not matter.
inline void moveSums(Sum *sums, const float *enter, const float *leave, int x0, int x1)
{
    int i = x0;
    if (enter && leave) {
        for (; i + 4 <= x1; i += 4) {
            v4df v;
            std::memcpy(&v, sums + i, sizeof v);
            v += widen4(enter + i) - widen4(leave + i);
            std::memcpy(sums + i, &v, sizeof v);
        }
        for (; i < x1; ++i)
            sums[i] += Sum(enter[i]) - Sum(leave[i]);
    } else if (enter) {
        for (; i + 4 <= x1; i += 4) {
            v4df v;
            std::memcpy(&v, sums + i, sizeof v);
            v += widen4(enter + i);
            std::memcpy(sums + i, &v, sizeof v);
        }
        for (; i < x1; ++i)
            sums[i] += Sum(enter[i]);
    } else if (leave) {
        for (; i + 4 <= x1; i += 4) {
            v4df v;
            std::memcpy(&v, sums + i, sizeof v);
            v -= widen4(leave + i);
            std::memcpy(sums + i, &v, sizeof v);
        }
        for (; i < x1; ++i)
            sums[i] -= Sum(leave[i]);
    }
}

// The box means are those of one running sum down the whole frame and one along each row,
// as a single-threaded pass computes them, whatever the split: the column sums at the start
// of every block of rows come from a first pass over strips of columns (each column's sum is
// independent of the others), and each block resumes its columns' sums from there.
struct BoxMeans
{
    int width;
    int height;
    int rx;
    int ry;
    const RowSource *sourceA;
    const RowSource *sourceB;
    // Column sums of the two quantities at the first row of every block but the first.
    std::vector<Sum> snapshots;

    BoxMeans(int w, int h, int r, const RowSource &a, const RowSource &b)
        : width(w)
        , height(h)
        , rx(std::min(r, w))
        , ry(std::min(r, h))
        , sourceA(&a)
        , sourceB(&b)
    {
    }

    int blocks() const { return (height + kBlockRows - 1) / kBlockRows; }
    Sum *snapshot(int block, int quantity)
    {
        return snapshots.data() + (std::size_t(block - 1) * 2 + std::size_t(quantity)) * width;
    }

    // The column sums of row y0 for columns [x0, x1), started afresh.
    void startColumns(int y0, int x0, int x1, BoxScratch &s) const
    {
        std::fill(s.sumA + x0, s.sumA + x1, Sum(0));
        std::fill(s.sumB + x0, s.sumB + x1, Sum(0));
        const int firstEnd = std::min(y0 + ry, height - 1);
        for (int yy = std::max(y0 - ry, 0); yy <= firstEnd; ++yy) {
            moveSums(s.sumA, (*sourceA)(yy, x0, x1, s.rowA), nullptr, x0, x1);
            moveSums(s.sumB, (*sourceB)(yy, x0, x1, s.rowB), nullptr, x0, x1);
        }
    }

    // Moves the column sums of [x0, x1) from row y - 1 to row y.
    void advanceColumns(int y, int x0, int x1, BoxScratch &s) const
    {
        const bool enters = y + ry < height;
        const bool leaves = y - ry - 1 >= 0;
        // The entering and the leaving row of one quantity need scratch of their own.
        const float *enterA = enters ? (*sourceA)(y + ry, x0, x1, s.rowA) : nullptr;
        const float *leaveA = leaves ? (*sourceA)(y - ry - 1, x0, x1, s.meanA) : nullptr;
        moveSums(s.sumA, enterA, leaveA, x0, x1);
        const float *enterB = enters ? (*sourceB)(y + ry, x0, x1, s.rowB) : nullptr;
        const float *leaveB = leaves ? (*sourceB)(y - ry - 1, x0, x1, s.meanB) : nullptr;
        moveSums(s.sumB, enterB, leaveB, x0, x1);
    }

    // First pass, over the column strips [strip0, strip1).
    void recordStrips(int strip0, int strip1, BoxScratch &s)
    {
        const int x0 = strip0 * kStripColumns;
        const int x1 = std::min(strip1 * kStripColumns, width);
        const std::size_t n = std::size_t(x1 - x0);
        startColumns(0, x0, x1, s);
        for (int y = 1; y < height; ++y) {
            advanceColumns(y, x0, x1, s);
            if (y % kBlockRows == 0) {
                const int block = y / kBlockRows;
                std::memcpy(snapshot(block, 0) + x0, s.sumA + x0, n * sizeof(Sum));
                std::memcpy(snapshot(block, 1) + x0, s.sumB + x0, n * sizeof(Sum));
            }
        }
    }

    // Second pass over one block of rows: sink(y, meanA, meanB) receives each row's means.
    template <class Sink>
    void block(int block, BoxScratch &s, const Sink &sink)
    {
        const int y0 = block * kBlockRows;
        if (block == 0) {
            startColumns(0, 0, width, s);
        } else {
            std::memcpy(s.sumA, snapshot(block, 0), std::size_t(width) * sizeof(Sum));
            std::memcpy(s.sumB, snapshot(block, 1), std::size_t(width) * sizeof(Sum));
        }
        runRows(y0, std::min(y0 + kBlockRows, height), s, sink);
    }

    // All rows in one go: the column sums simply move on from block to block, which is what
    // the snapshots reproduce.
    template <class Sink>
    void allRows(BoxScratch &s, const Sink &sink)
    {
        startColumns(0, 0, width, s);
        runRows(0, height, s, sink);
    }

    // Rows [y0, y1), the column sums being those of row y0.
    template <class Sink>
    void runRows(int y0, int y1, BoxScratch &s, const Sink &sink)
    {
        for (int y = y0; y < y1; ++y) {
            if (y > y0)
                advanceColumns(y, 0, width, s);
            const int rows = std::min(y + ry, height - 1) - std::max(y - ry, 0) + 1;
            // Running sums along the row: the window grows over the first rx + 1 columns,
            // slides through the middle and shrinks at the end. Multiplying by the
            // reciprocal of the pixel count rounds only in double, below float precision;
            // that count is exact in double, so the reciprocal is rounded once, as every
            // box mean of the effect rounds it.
            const Sum rowsInside = Sum(rows);
            const Sum *sa = s.sumA;
            const Sum *sb = s.sumB;
            Sum a = 0;
            Sum b = 0;
            const int xEnd = std::min(rx, width - 1);
            for (int xx = 0; xx <= xEnd; ++xx) {
                a += sa[xx];
                b += sb[xx];
            }
            auto emitMean = [&](int x, Sum inv) {
                s.meanA[x] = float(a * inv);
                s.meanB[x] = float(b * inv);
            };
            const int growEnd = std::min(rx + 1, width);
            for (int x = 0; x < growEnd; ++x) {
                if (x > 0 && x + rx < width) {
                    a += sa[x + rx];
                    b += sb[x + rx];
                }
                emitMean(x, Sum(1) / (rowsInside * Sum(std::min(x + rx, width - 1) + 1)));
            }
            const int middleEnd = std::max(width - rx, growEnd);
            const Sum invFull = Sum(1) / (rowsInside * Sum(2 * rx + 1));
            for (int x = growEnd; x < middleEnd; ++x) {
                a += sa[x + rx] - sa[x - rx - 1];
                b += sb[x + rx] - sb[x - rx - 1];
                emitMean(x, invFull);
            }
            for (int x = middleEnd; x < width; ++x) {
                if (x + rx < width) {
                    a += sa[x + rx];
                    b += sb[x + rx];
                }
                a -= sa[x - rx - 1];
                b -= sb[x - rx - 1];
                emitMean(x, Sum(1) / (rowsInside * Sum(width - 1 - (x - rx) + 1)));
            }
            sink(y, s.meanA, s.meanB);
        }
    }
};

// Every item is computed the same way whichever range of the split holds it.
void forEachRange(int count, const std::function<void(int begin, int end)> &body)
{
    runRangeTasks(count, 1, body);
}

// Box means of two quantities over windows of (2 r + 1)^2 pixels clipped to the frame;
// sink(y, meanA, meanB) receives the means of every row, from several threads at once.
template <class Sink>
void boxMeans(int width, int height, int r, const RowSource &a, const RowSource &b,
              const Sink &sink)
{
    BoxMeans means(width, height, r, a, b);
    const int blocks = means.blocks();
    if (blocks == 1 || effectThreadCount() < 2) {
        OwnedBoxScratch owned(width);
        means.allRows(owned.scratch, sink);
        return;
    }
    {
        means.snapshots.resize(std::size_t(blocks - 1) * 2 * std::size_t(width));
        const int strips = (width + kStripColumns - 1) / kStripColumns;
        forEachRange(strips, [&](int s0, int s1) {
            OwnedBoxScratch owned(width);
            means.recordStrips(s0, s1, owned.scratch);
        });
    }
    forEachRange(blocks, [&](int b0, int b1) {
        OwnedBoxScratch owned(width);
        for (int k = b0; k < b1; ++k)
            means.block(k, owned.scratch, sink);
    });
}

void ensureSize(std::vector<float> &v, std::size_t n)
{
    if (v.size() < n)
        v.resize(n);
}

RowSource imageRows(const float *image, int width)
{
    return [image, width](int y, int, int, float *) {
        return image + std::size_t(y) * std::size_t(width);
    };
}

// Row y of the element-wise product of two images.
RowSource productRows(const float *p, const float *q, int width)
{
    return [p, q, width](int y, int x0, int x1, float *scratch) {
        const std::size_t o = std::size_t(y) * std::size_t(width);
        for (int x = x0; x < x1; ++x)
            scratch[x] = p[o + x] * q[o + x];
        return static_cast<const float *>(scratch);
    };
}

} // namespace

void computeLuminance(const float *red, const float *green, const float *blue, float *y,
                      std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        y[i] = 0.299f * red[i] + 0.587f * green[i] + 0.114f * blue[i];
}

void guidedFilterPrepare(WorkArea &wa, int width, int height, const float *guide, int radius,
                         float eps)
{
    const std::size_t n = std::size_t(width) * std::size_t(height);
    ensureSize(wa.squareA, n);
    ensureSize(wa.squareB, n);
    ensureSize(wa.squareC, n);
    float *I = wa.squareA.data();
    if (guide != I)
        std::memcpy(I, guide, n * sizeof(float));
    float *meanI = wa.squareB.data();
    float *var = wa.squareC.data();
    const RowSource rowsI = imageRows(I, width);
    const RowSource rowsII = productRows(I, I, width);
    boxMeans(width, height, radius, rowsI, rowsII, [&](int y, const float *mI, const float *mII) {
        const std::size_t o = std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            meanI[o + x] = mI[x];
            var[o + x] = std::max(mII[x] - mI[x] * mI[x], 0.0f) + eps;
        }
    });
}

void guidedFilterChannel(WorkArea &wa, int width, int height, int radius)
{
    const std::size_t n = std::size_t(width) * std::size_t(height);
    ensureSize(wa.bufferIn, n);
    ensureSize(wa.bufferOut, n);
    ensureSize(wa.bufferTemp, n);
    const float *I = wa.squareA.data();
    const float *meanI = wa.squareB.data();
    const float *var = wa.squareC.data();
    float *p = wa.bufferTemp.data();
    float *aImage = wa.bufferIn.data();
    float *bImage = wa.bufferOut.data();

    // Means of p and I p give the linear coefficients a and b of every window.
    const RowSource rowsP = imageRows(p, width);
    const RowSource rowsIP = productRows(I, p, width);
    boxMeans(width, height, radius, rowsP, rowsIP, [&](int y, const float *mP, const float *mIP) {
        const std::size_t o = std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const float a = (mIP[x] - meanI[o + x] * mP[x]) / var[o + x];
            aImage[o + x] = a;
            bImage[o + x] = mP[x] - a * meanI[o + x];
        }
    });

    // Every pixel takes the mean of the coefficients of the windows that cover it. p is no
    // longer read, so the result can take its place.
    const RowSource rowsA = imageRows(aImage, width);
    const RowSource rowsB = imageRows(bImage, width);
    boxMeans(width, height, radius, rowsA, rowsB, [&](int y, const float *mA, const float *mB) {
        const std::size_t o = std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            p[o + x] = clamp01(mA[x] * I[o + x] + mB[x]);
    });
}

namespace detail {
int guidedBandRows(int radius)
{
    const long long rows = std::max<long long>(kGuidedBandRows, 4LL * std::max(radius, 0));
    return int(std::min<long long>(rows, 1 << 20));
}
} // namespace detail

namespace {

// The fixed bands of the banded guided filter and the per-band passes, shared by the form
// that writes into separate outputs and the one that sharpens in place.
struct GuidedBands
{
    int width;
    int height;
    int radius;
    float eps;
    const float *guide;
    std::size_t w;
    int band;      // rows of a band
    int bands;
    int halo;      // rows above and below a band whose coefficients the band needs
    std::size_t bandFloats; // a band and its halo

    GuidedBands(int width_, int height_, const float *guide_, int radius_, float eps_)
        : width(width_)
        , height(height_)
        , radius(radius_)
        , eps(eps_)
        , guide(guide_)
        , w(std::size_t(width_))
        , band(detail::guidedBandRows(radius_))
        , bands((height_ + band - 1) / band)
        , halo(std::min(radius_, height_))
        , bandFloats(std::size_t(std::min(band + 2 * halo, height_)) * w)
    {
    }

    int first(int k) const { return k * band; }
    int end(int k) const { return std::min(first(k) + band, height); }
    // The rows of the sources a band reads: its coefficients' rows and their windows.
    int readFirst(int k) const { return std::max(0, first(k) - 2 * halo); }
    int readEnd(int k) const { return std::min(height, end(k) + 2 * halo); }
};

// Scratch of one band: the guide's mean and variance, and one channel's coefficients, over
// the band and its halo, then the box means' own scratch. base is aligned for Sum; the
// total is a multiple of 16 floats, so areas laid end to end stay aligned.
struct GuidedBandScratch
{
    float *meanI;
    float *var;
    float *aBand;
    float *bBand;
    BoxScratch box;
    static std::size_t planesFloats(const GuidedBands &g)
    {
        return (4 * g.bandFloats + 15) & ~std::size_t(15);
    }
    static std::size_t floats(const GuidedBands &g)
    {
        return planesFloats(g) + BoxScratch::floatsFor(g.width);
    }
    GuidedBandScratch(const GuidedBands &g, float *base)
        : meanI(base)
        , var(base + g.bandFloats)
        , aBand(base + 2 * g.bandFloats)
        , bBand(base + 3 * g.bandFloats)
        , box(g.width, base + planesFloats(g))
    {
    }
};

// Band k's coefficients need the means r rows beyond it; the column sums start afresh there.
int coefficientFirst(const GuidedBands &g, int k)
{
    return std::max(0, g.first(k) - g.halo);
}

int coefficientEnd(const GuidedBands &g, int k)
{
    return std::min(g.height, g.end(k) + g.halo);
}

void guideMeansOfBand(const GuidedBands &g, int k, const GuidedBandScratch &b, BoxScratch &s)
{
    const int ya = coefficientFirst(g, k);
    const RowSource rowsI = imageRows(g.guide, g.width);
    const RowSource rowsII = productRows(g.guide, g.guide, g.width);
    BoxMeans guideMeans(g.width, g.height, g.radius, rowsI, rowsII);
    guideMeans.startColumns(ya, 0, g.width, s);
    guideMeans.runRows(ya, coefficientEnd(g, k), s,
                       [&](int y, const float *mI, const float *mII) {
                           float *mi = b.meanI + std::size_t(y - ya) * g.w;
                           float *v = b.var + std::size_t(y - ya) * g.w;
                           for (int x = 0; x < g.width; ++x) {
                               mi[x] = mI[x];
                               v[x] = std::max(mII[x] - mI[x] * mI[x], 0.0f) + g.eps;
                           }
                       });
}

void coefficientsOfBand(const GuidedBands &g, int k, const float *src,
                        const GuidedBandScratch &b, BoxScratch &s)
{
    const int ya = coefficientFirst(g, k);
    const RowSource rowsP = imageRows(src, g.width);
    const RowSource rowsIP = productRows(g.guide, src, g.width);
    BoxMeans coefficients(g.width, g.height, g.radius, rowsP, rowsIP);
    coefficients.startColumns(ya, 0, g.width, s);
    coefficients.runRows(ya, coefficientEnd(g, k), s,
                         [&](int y, const float *mP, const float *mIP) {
                             const std::size_t o = std::size_t(y - ya) * g.w;
                             const float *mi = b.meanI + o;
                             const float *v = b.var + o;
                             float *a = b.aBand + o;
                             float *bb = b.bBand + o;
                             for (int x = 0; x < g.width; ++x) {
                                 const float av = (mIP[x] - mi[x] * mP[x]) / v[x];
                                 a[x] = av;
                                 bb[x] = mP[x] - av * mi[x];
                             }
                         });
}

// The filtered rows of band k: row y goes to rowFor(y), then done(y) is called.
template <class RowFor, class Done>
void resultOfBand(const GuidedBands &g, int k, const GuidedBandScratch &b, BoxScratch &s,
                  const RowFor &rowFor, const Done &done)
{
    const int ya = coefficientFirst(g, k);
    const RowSource rowsA = [&](int y, int, int, float *) {
        return static_cast<const float *>(b.aBand + std::size_t(y - ya) * g.w);
    };
    const RowSource rowsB = [&](int y, int, int, float *) {
        return static_cast<const float *>(b.bBand + std::size_t(y - ya) * g.w);
    };
    BoxMeans result(g.width, g.height, g.radius, rowsA, rowsB);
    result.startColumns(g.first(k), 0, g.width, s);
    result.runRows(g.first(k), g.end(k), s, [&](int y, const float *mA, const float *mB) {
        const float *I = g.guide + std::size_t(y) * g.w;
        float *q = rowFor(y);
        for (int x = 0; x < g.width; ++x)
            q[x] = clamp01(mA[x] * I[x] + mB[x]);
        done(y, q);
    });
}

} // namespace

void guidedFilterBands(WorkArea &wa, int width, int height, const float *guide,
                       const float *const *src, float *const *out, int channels, int radius,
                       float eps)
{
    if (width <= 0 || height <= 0 || channels <= 0)
        return;
    const GuidedBands g(width, height, guide, radius, eps);
    const std::size_t perWorker = GuidedBandScratch::floats(g);
    const int threads = effectThreadCount();
    const int workers = threads >= 2 ? std::min(threads, g.bands) : 1;
    wa.reserveBandScratch(std::size_t(workers) * perWorker);
    float *scratch = wa.bandScratch.data();

    std::atomic<int> next {0};
    runSlots(workers, [&](int slot) {
        GuidedBandScratch b(g, scratch + std::size_t(slot) * perWorker);
        BoxScratch &s = b.box;
        for (int k = next.fetch_add(1, std::memory_order_relaxed); k < g.bands;
             k = next.fetch_add(1, std::memory_order_relaxed)) {
            guideMeansOfBand(g, k, b, s);
            for (int c = 0; c < channels; ++c) {
                coefficientsOfBand(g, k, src[c], b, s);
                resultOfBand(
                    g, k, b, s, [&](int y) { return out[c] + std::size_t(y) * g.w; },
                    [](int, const float *) {});
            }
        }
    });
}

// Scratch of the in-place sharpen that the workers share out: 64 MB.
constexpr std::size_t kMaxScratchFloats = std::size_t(16) << 20;

void guidedSharpenInPlace(WorkArea &wa, int width, int height, const float *guide,
                          float *const planes[3], int radius, float eps, float amount,
                          float boost)
{
    if (width <= 0 || height <= 0)
        return;
    const GuidedBands g(width, height, guide, radius, eps);
    const std::size_t w = g.w;
    // A band reads 2 halo rows into each neighbour, and never further (a band is at least
    // four radii tall), so only those rows must keep their old values until the neighbour
    // has read them.
    const int keep = std::min(2 * g.halo, g.band);
    const std::size_t keepFloats = std::size_t(keep) * w;
    // Per worker: the band scratch; the colour boost's first two filtered channels of the
    // band; three sets of three channels of kept rows: the run's first rows, its last rows
    // and the last rows of the band before.
    const std::size_t held = boost != 0.0f ? 2 * std::size_t(g.band) * w : 0;
    // Rounded to whole cache lines: each worker's area starts aligned for the box sums.
    const std::size_t perWorker
        = (GuidedBandScratch::floats(g) + held + 9 * keepFloats + 15) & ~std::size_t(15);
    // Wide frames on many threads would otherwise need more scratch than a frame plane.
    const std::size_t affordable = std::max<std::size_t>(1, kMaxScratchFloats / perWorker);
    const int threads = effectThreadCount();
    const int workers
        = threads >= 2 ? int(std::min<std::size_t>(std::size_t(std::min(threads, g.bands)),
                                                   affordable))
                       : 1;
    wa.reserveBandScratch(std::size_t(workers) * perWorker);
    float *scratch = wa.bandScratch.data();

    // Each worker takes a fixed run of consecutive bands. Within a run the bands go top to
    // bottom, so a band's rows are final once the next band has read its halo; the rows
    // that the neighbouring runs read are written back after every run is done.
    auto runFirstBand = [&](int slot) { return int(std::int64_t(g.bands) * slot / workers); };
    auto keptAt = [&](int slot, int set, int c) {
        return scratch + std::size_t(slot) * perWorker + GuidedBandScratch::floats(g) + held
            + std::size_t(3 * set + c) * keepFloats;
    };
    enum { kTop = 0, kBottom = 1, kCarry = 2 };

    runSlots(workers, [&](int slot) {
        float *const base = scratch + std::size_t(slot) * perWorker;
        GuidedBandScratch b(g, base);
        float *const heldQ = base + GuidedBandScratch::floats(g);
        BoxScratch &s = b.box;
        std::vector<float> qRow(w);
        const int k0 = runFirstBand(slot);
        const int k1 = runFirstBand(slot + 1);
        const int runFirst = g.first(k0);
        const int runEnd = g.end(k1 - 1);
        const int topEnd = runFirst > 0 ? std::min(runFirst + keep, runEnd) : runFirst;
        const int bottomFirst = runEnd < height ? std::max(runEnd - keep, runFirst) : runEnd;
        // The previous band's last rows, kept from its row carryBase on.
        int carryBase = 0;
        int carryFirst = 0;
        int carryEnd = 0;

        // Where the finished row y of channel c goes: the plane, or a kept row.
        auto target = [&](int c, int y, int bandEnd, bool lastBand) -> float * {
            if (y < topEnd)
                return keptAt(slot, kTop, c) + std::size_t(y - runFirst) * w;
            if (y >= bottomFirst)
                return keptAt(slot, kBottom, c) + std::size_t(y - bottomFirst) * w;
            if (!lastBand && y >= bandEnd - keep)
                return keptAt(slot, kCarry, c) + std::size_t(y - (bandEnd - keep)) * w;
            return planes[c] + std::size_t(y) * w;
        };
        auto flushCarry = [&](int c) {
            for (int y = carryFirst; y < carryEnd; ++y)
                std::memcpy(planes[c] + std::size_t(y) * w,
                            keptAt(slot, kCarry, c) + std::size_t(y - carryBase) * w,
                            w * sizeof(float));
        };

        for (int k = k0; k < k1; ++k) {
            const int bandFirst = g.first(k);
            const int bandEnd = g.end(k);
            const bool lastBand = k + 1 == k1;
            guideMeansOfBand(g, k, b, s);
            for (int c = 0; c < 3; ++c) {
                coefficientsOfBand(g, k, planes[c], b, s);
                // This band has read the previous band's last rows of this channel.
                flushCarry(c);
                if (boost == 0.0f) {
                    resultOfBand(
                        g, k, b, s, [&](int) { return qRow.data(); },
                        [&](int y, const float *q) {
                            float *v = target(c, y, bandEnd, lastBand);
                            const float *from = planes[c] + std::size_t(y) * w;
                            if (v != from)
                                std::memcpy(v, from, w * sizeof(float));
                            unsharpSpan(v, q, w, amount);
                        });
                } else if (c < 2) {
                    resultOfBand(
                        g, k, b, s,
                        [&](int y) {
                            return heldQ + (std::size_t(c) * std::size_t(g.band)
                                            + std::size_t(y - bandFirst)) * w;
                        },
                        [](int, const float *) {});
                } else {
                    resultOfBand(
                        g, k, b, s, [&](int) { return qRow.data(); },
                        [&](int y, const float *q) {
                            float *v[3];
                            for (int ch = 0; ch < 3; ++ch) {
                                v[ch] = target(ch, y, bandEnd, lastBand);
                                const float *from = planes[ch] + std::size_t(y) * w;
                                if (v[ch] != from)
                                    std::memcpy(v[ch], from, w * sizeof(float));
                            }
                            const std::size_t row = std::size_t(y - bandFirst) * w;
                            sharpenColourSpan(v[0], v[1], v[2], heldQ + row,
                                              heldQ + std::size_t(g.band) * w + row, q, w,
                                              amount, boost);
                        });
                }
            }
            carryBase = bandEnd - keep;
            carryFirst = lastBand ? 0 : std::max(bandEnd - keep, topEnd);
            carryEnd = lastBand ? 0 : bandEnd;
        }
    });

    // Every run is done: the rows the neighbours read take their new values.
    runSlots(workers, [&](int slot) {
        const int runFirst = g.first(runFirstBand(slot));
        const int runEnd = g.end(runFirstBand(slot + 1) - 1);
        const int topEnd = runFirst > 0 ? std::min(runFirst + keep, runEnd) : runFirst;
        const int bottomFirst = runEnd < height ? std::max(runEnd - keep, runFirst) : runEnd;
        for (int c = 0; c < 3; ++c) {
            for (int y = runFirst; y < topEnd; ++y)
                std::memcpy(planes[c] + std::size_t(y) * w,
                            keptAt(slot, kTop, c) + std::size_t(y - runFirst) * w,
                            w * sizeof(float));
            for (int y = bottomFirst; y < runEnd; ++y)
                std::memcpy(planes[c] + std::size_t(y) * w,
                            keptAt(slot, kBottom, c) + std::size_t(y - bottomFirst) * w,
                            w * sizeof(float));
        }
    });
}

void guidedFilter(WorkArea &wa, int width, int height, const float *guide, const float *src,
                  float *out, int radius, float eps)
{
    if (!(eps > 0.0f) || !std::isfinite(eps))
        throw std::invalid_argument("guidedFilter: eps must be positive and finite");
    if (width <= 0 || height <= 0)
        return;
    const std::size_t n = std::size_t(width) * std::size_t(height);
    if (radius < 1) {
        if (out != src)
            std::memmove(out, src, n * sizeof(float));
        return;
    }
    guidedFilterPrepare(wa, width, height, guide, radius, eps);
    ensureSize(wa.bufferTemp, n);
    std::memmove(wa.bufferTemp.data(), src, n * sizeof(float));
    guidedFilterChannel(wa, width, height, radius);
    std::memcpy(out, wa.bufferTemp.data(), n * sizeof(float));
}

int sharpenBoxRadius(float r)
{
    const float v = 3.0f * r + 0.5f;
    // Windows wider than any frame all mean the same; the cap keeps the conversion defined.
    const int n = v < 1e6f ? int(v) : 1000000;
    return n < 2 ? 1 : n;
}

void unsharpSpan(float *v, const float *base, std::size_t count, float amount)
{
    for (std::size_t i = 0; i < count; ++i)
        v[i] = clamp01(v[i] + (v[i] - base[i]) * amount);
}

void sharpenColourSpan(float *red, float *green, float *blue, const float *baseRed,
                       const float *baseGreen, const float *baseBlue, std::size_t count,
                       float amount, float boost)
{
    const float darken = 1.0f - 0.215f * boost / 10.0f;
    const float t = boost / 10.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float R = red[i], G = green[i], B = blue[i];
        const float Rb = baseRed[i], Gb = baseGreen[i], Bb = baseBlue[i];
        const float Y = 0.299f * R + 0.587f * G + 0.114f * B;
        const float Cb = -0.16874f * R - 0.33126f * G + 0.5f * B;
        const float Cr = 0.5f * R - 0.41869f * G - 0.08131f * B;
        const float Yb = 0.299f * Rb + 0.587f * Gb + 0.114f * Bb;
        const float Cbb = -0.16874f * Rb - 0.33126f * Gb + 0.5f * Bb;
        const float Crb = 0.5f * Rb - 0.41869f * Gb - 0.08131f * Bb;
        const float Y1 = clamp01(Y + (Y - Yb) * amount);
        const float Cb1 = clampTo(Cb + (Cb - Cbb) * boost, -0.5f, 0.5f);
        const float Cr1 = clampTo(Cr + (Cr - Crb) * boost, -0.5f, 0.5f);
        const float Y2 = Y1 * darken;
        const float R1 = clamp01(Y2 + 1.402f * Cr1) * 255.0f;
        const float G1 = clamp01(Y2 - 0.34414f * Cb1 - 0.71414f * Cr1) * 255.0f;
        const float B1 = clamp01(Y2 + 1.772f * Cb1) * 255.0f;
        float H, S, L;
        rgbToHsl(R1, G1, B1, H, S, L);
        float S2 = S * (1.0f - t) + t * std::min(2.0f * S, 100.0f);
        if (S2 < 0.0f)
            S2 = 0.0f;
        float R2, G2, B2;
        hslToRgb(H, S2, L, R2, G2, B2);
        red[i] = clamp01(R2 / 255.0f);
        green[i] = clamp01(G2 / 255.0f);
        blue[i] = clamp01(B2 / 255.0f);
    }
}

namespace {

using DataStorage::DataChannel;
using DataStorage::PixelPlane;

constexpr int kFloatType = -3;
constexpr unsigned kFilterChannels = 0x1FFE; // ids 1 to 12
constexpr int kTileSide = 64;

int workingType(const PixelPlane &plane)
{
    const int type = plane.commonType();
    return type != 0 ? type : kFloatType;
}

void readFloats(const DataChannel &channel, float *dst)
{
    const unsigned rowBytes = unsigned(sizeof(float)) * unsigned(channel.width());
    if (channel.type() == kFloatType) {
        DataStorage::getData(channel, channel.rect(), dst, rowBytes);
    } else {
        const DataChannel floats(channel, kFloatType);
        DataStorage::getData(floats, floats.rect(), dst, rowBytes);
    }
}

void writeFloats(DataChannel &channel, const float *src)
{
    const unsigned rowBytes = unsigned(sizeof(float)) * unsigned(channel.width());
    if (channel.type() == kFloatType) {
        DataStorage::setData(channel, channel.rect(), src, rowBytes);
    } else {
        DataChannel floats(channel.size(), kFloatType);
        DataStorage::setData(floats, floats.rect(), src, rowBytes);
        channel.copy(floats, floats.rect(), {0, 0});
    }
}

// The part of tile t of a plane that lies inside it.
struct TileSpan
{
    int width;
    int height;
};

TileSpan tileSpan(const PixelPlane &plane, int t)
{
    const int tx = t % plane.tilesX();
    const int ty = t / plane.tilesX();
    return {std::min(kTileSide, plane.width() - tx * kTileSide),
            std::min(kTileSide, plane.height() - ty * kTileSide)};
}

int tileCount(const PixelPlane &plane)
{
    return plane.width() > 0 && plane.height() > 0 ? plane.tilesX() * plane.tilesY() : 0;
}

void requireFloatChannels(const PixelPlane &plane, unsigned mask, const char *what)
{
    for (int c = 1; c <= 12; ++c)
        if ((mask & (1u << c)) && plane.channelType(c) != kFloatType)
            throw std::invalid_argument(std::string(what) + ": channels must be float");
}

// v = clamp(v + (v - b) * amount, 0, 1) over the channels of mask, b being base's sample.
// Tiles of one channel are written from several threads at once; base keeps the values
// from before, because a written tile that base still shares is copied first.
void unsharpTiles(PixelPlane &plane, const PixelPlane &base, unsigned mask, float amount)
{
    const int tiles = tileCount(plane);
    for (int c = 1; c <= 12; ++c) {
        if (!(mask & (1u << c)) || !base.hasChannel(c))
            continue;
        DataChannel *target = plane.channelForWrite(c);
        const DataChannel *smooth = base.channel(c);
        forEachRange(tiles, [&](int t0, int t1) {
            for (int t = t0; t < t1; ++t) {
                const DataChannel::TileReadOnly b(smooth, t);
                DataChannel::TileReadWrite v(target, t, DataChannel::TileReadWrite::kModeSample);
                const TileSpan span = tileSpan(plane, t);
                auto *out = static_cast<float *>(v.data());
                const auto *in = static_cast<const float *>(b.data());
                for (int y = 0; y < span.height; ++y)
                    unsharpSpan(out + y * kTileSide, in + y * kTileSide, std::size_t(span.width),
                                amount);
            }
        });
    }
}

void colourBoostTiles(PixelPlane &plane, const PixelPlane &base, float amount, float boost)
{
    DataChannel *targets[3];
    const DataChannel *smooth[3];
    for (int k = 0; k < 3; ++k) {
        targets[k] = plane.channelForWrite(2 + k);
        smooth[k] = base.channel(2 + k);
    }
    forEachRange(tileCount(plane), [&](int t0, int t1) {
        for (int t = t0; t < t1; ++t) {
            const DataChannel::TileReadOnly br(smooth[0], t), bg(smooth[1], t), bb(smooth[2], t);
            DataChannel::TileReadWrite r(targets[0], t, DataChannel::TileReadWrite::kModeSample);
            DataChannel::TileReadWrite g(targets[1], t, DataChannel::TileReadWrite::kModeSample);
            DataChannel::TileReadWrite b(targets[2], t, DataChannel::TileReadWrite::kModeSample);
            const TileSpan span = tileSpan(plane, t);
            for (int y = 0; y < span.height; ++y) {
                const std::size_t o = std::size_t(y) * kTileSide;
                sharpenColourSpan(static_cast<float *>(r.data()) + o,
                                  static_cast<float *>(g.data()) + o,
                                  static_cast<float *>(b.data()) + o,
                                  static_cast<const float *>(br.data()) + o,
                                  static_cast<const float *>(bg.data()) + o,
                                  static_cast<const float *>(bb.data()) + o,
                                  std::size_t(span.width), amount, boost);
            }
        }
    });
}

} // namespace

void computeLuminance(const PixelPlane &plane, DataChannel &y)
{
    const int type = workingType(plane);
    if (y.size() != plane.size() || y.type() != type) {
        DataChannel fresh(plane.size(), type);
        y.swap(fresh);
    }
    const int w = plane.width();
    const int h = plane.height();
    if (w <= 0 || h <= 0)
        return;
    const DataChannel *rgb[3] = {plane.channel(2), plane.channel(3), plane.channel(4)};
    const bool direct = type == kFloatType && rgb[0] && rgb[1] && rgb[2]
        && rgb[0]->type() == kFloatType && rgb[1]->type() == kFloatType
        && rgb[2]->type() == kFloatType;
    if (direct) {
        forEachRange(tileCount(plane), [&](int t0, int t1) {
            for (int t = t0; t < t1; ++t) {
                const DataChannel::TileReadOnly r(rgb[0], t), g(rgb[1], t), b(rgb[2], t);
                DataChannel::TileReadWrite out(&y, t, DataChannel::TileReadWrite::kModeSample);
                const TileSpan span = tileSpan(plane, t);
                for (int row = 0; row < span.height; ++row) {
                    const std::size_t o = std::size_t(row) * kTileSide;
                    computeLuminance(static_cast<const float *>(r.data()) + o,
                                     static_cast<const float *>(g.data()) + o,
                                     static_cast<const float *>(b.data()) + o,
                                     static_cast<float *>(out.data()) + o, std::size_t(span.width));
                }
            }
        });
        return;
    }
    // Other element types (and missing colour channels, read as 0) go through floats.
    const std::size_t n = std::size_t(w) * std::size_t(h);
    std::vector<float> planes[3];
    for (int k = 0; k < 3; ++k) {
        planes[k].assign(n, 0.0f);
        if (rgb[k])
            readFloats(*rgb[k], planes[k].data());
    }
    std::vector<float> lum(n);
    computeLuminance(planes[0].data(), planes[1].data(), planes[2].data(), lum.data(), n);
    writeFloats(y, lum.data());
}

void guidedFilter(WorkArea &wa, const DataChannel &guide, const PixelPlane &src, PixelPlane &out,
                  int radius, float eps)
{
    if (guide.size() != src.size() || out.size() != src.size())
        throw std::invalid_argument("guidedFilter: guide, source and output sizes differ");
    if (!(eps > 0.0f) || !std::isfinite(eps))
        throw std::invalid_argument("guidedFilter: eps must be positive and finite");
    const int w = src.width();
    const int h = src.height();
    if (w <= 0 || h <= 0)
        return;
    const unsigned mask = out.channelMask(kFilterChannels);
    if (radius < 1) {
        if (&out != &src)
            out.copy(src, mask, src.rect(), {0, 0});
        return;
    }
    const std::size_t n = std::size_t(w) * std::size_t(h);
    ensureSize(wa.squareA, n);
    readFloats(guide, wa.squareA.data());
    guidedFilterPrepare(wa, w, h, wa.squareA.data(), radius, eps);
    ensureSize(wa.bufferTemp, n);
    for (int c = 1; c <= 12; ++c) {
        if (!(mask & (1u << c)))
            continue;
        const DataChannel *p = src.channel(c);
        if (!p)
            continue;
        readFloats(*p, wa.bufferTemp.data());
        guidedFilterChannel(wa, w, h, radius);
        writeFloats(*out.channelForWrite(c), wa.bufferTemp.data());
    }
}

void sharpen(WorkArea &wa, const PixelPlane &src, PixelPlane &dst, Point topLeft,
             Point bottomRight, float radius, float amount, float colourBoost)
{
    if (!std::isfinite(radius) || !std::isfinite(amount) || !std::isfinite(colourBoost))
        throw std::invalid_argument("sharpen: radius, amount and colour boost must be finite");
    const unsigned mask = dst.channelMask(kFilterChannels);
    requireFloatChannels(dst, mask, "sharpen");
    dst.copy(src, mask, Rect {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, {0, 0});
    // Shares dst's channels; the guided filter's writes detach them.
    PixelPlane base(dst);
    if (radius >= 0.1f) {
        DataChannel y(dst.size(), workingType(dst));
        computeLuminance(dst, y);
        const float eps = std::min(radius * radius, std::numeric_limits<float>::max());
        guidedFilter(wa, y, dst, base, sharpenBoxRadius(radius), eps);
    }
    const bool colour = colourBoost != 0.0f && dst.hasChannel(2) && dst.hasChannel(3)
        && dst.hasChannel(4);
    if (colour)
        colourBoostTiles(dst, base, amount, colourBoost);
    else
        unsharpTiles(dst, base, mask, amount);
}

void fineDetail(WorkArea &wa, PixelPlane &plane, float amount)
{
    if (!std::isfinite(amount))
        throw std::invalid_argument("fineDetail: amount must be finite");
    const unsigned mask = plane.channelMask(kFilterChannels);
    requireFloatChannels(plane, mask, "fineDetail");
    DataChannel y(plane.size(), workingType(plane));
    PixelPlane base(plane);
    computeLuminance(plane, y);
    guidedFilter(wa, y, plane, base, 3, 0.01f);
    unsharpTiles(plane, base, mask, amount);
}

} // namespace Kesto
