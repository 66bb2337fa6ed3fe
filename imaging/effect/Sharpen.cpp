#include "imaging/effect/Sharpen.h"

#include "imaging/effect/ColorSteps.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/WorkArea.h"

#include <QList>
#include <QtConcurrent/QtConcurrentFilter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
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

// Scratch of one task: column sums and row buffers of two quantities.
struct BoxScratch
{
    explicit BoxScratch(int width)
        : storage(std::size_t(width) * 6)
    {
        float *p = storage.data();
        const std::size_t w = std::size_t(width);
        sumA = p;
        sumB = p + w;
        rowA = p + 2 * w;
        rowB = p + 3 * w;
        meanA = p + 4 * w;
        meanB = p + 5 * w;
    }
    std::vector<float> storage;
    float *sumA, *sumB, *rowA, *rowB, *meanA, *meanB;
};

inline void addRows(float *sumA, float *sumB, const float *a, const float *b, int x0, int x1)
{
    for (int i = x0; i < x1; ++i) {
        sumA[i] += a[i];
        sumB[i] += b[i];
    }
}

inline void subtractRows(float *sumA, float *sumB, const float *a, const float *b, int x0, int x1)
{
    for (int i = x0; i < x1; ++i) {
        sumA[i] -= a[i];
        sumB[i] -= b[i];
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
    std::vector<float> snapshots;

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
    float *snapshot(int block, int quantity)
    {
        return snapshots.data() + (std::size_t(block - 1) * 2 + std::size_t(quantity)) * width;
    }

    // The column sums of row y0 for columns [x0, x1), started afresh.
    void startColumns(int y0, int x0, int x1, BoxScratch &s) const
    {
        std::fill(s.sumA + x0, s.sumA + x1, 0.0f);
        std::fill(s.sumB + x0, s.sumB + x1, 0.0f);
        const int firstEnd = std::min(y0 + ry, height - 1);
        for (int yy = std::max(y0 - ry, 0); yy <= firstEnd; ++yy)
            addRows(s.sumA, s.sumB, (*sourceA)(yy, x0, x1, s.rowA), (*sourceB)(yy, x0, x1, s.rowB),
                    x0, x1);
    }

    // Moves the column sums of [x0, x1) from row y - 1 to row y.
    void advanceColumns(int y, int x0, int x1, BoxScratch &s) const
    {
        if (y + ry < height)
            addRows(s.sumA, s.sumB, (*sourceA)(y + ry, x0, x1, s.rowA),
                    (*sourceB)(y + ry, x0, x1, s.rowB), x0, x1);
        if (y - ry - 1 >= 0)
            subtractRows(s.sumA, s.sumB, (*sourceA)(y - ry - 1, x0, x1, s.rowA),
                         (*sourceB)(y - ry - 1, x0, x1, s.rowB), x0, x1);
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
                std::memcpy(snapshot(block, 0) + x0, s.sumA + x0, n * sizeof(float));
                std::memcpy(snapshot(block, 1) + x0, s.sumB + x0, n * sizeof(float));
            }
        }
    }

    // Second pass over one block of rows: sink(y, meanA, meanB) receives each row's means.
    template <class Sink>
    void block(int block, BoxScratch &s, const Sink &sink)
    {
        const int y0 = block * kBlockRows;
        const int y1 = std::min(y0 + kBlockRows, height);
        if (block == 0) {
            startColumns(0, 0, width, s);
        } else {
            std::memcpy(s.sumA, snapshot(block, 0), std::size_t(width) * sizeof(float));
            std::memcpy(s.sumB, snapshot(block, 1), std::size_t(width) * sizeof(float));
        }
        for (int y = y0; y < y1; ++y) {
            if (y > y0)
                advanceColumns(y, 0, width, s);
            const int rows = std::min(y + ry, height - 1) - std::max(y - ry, 0) + 1;
            float a = 0.0f;
            float b = 0.0f;
            const int xEnd = std::min(rx, width - 1);
            for (int xx = 0; xx <= xEnd; ++xx) {
                a += s.sumA[xx];
                b += s.sumB[xx];
            }
            for (int x = 0; x < width; ++x) {
                if (x > 0) {
                    if (x + rx < width) {
                        a += s.sumA[x + rx];
                        b += s.sumB[x + rx];
                    }
                    if (x - rx - 1 >= 0) {
                        a -= s.sumA[x - rx - 1];
                        b -= s.sumB[x - rx - 1];
                    }
                }
                const int cols = std::min(x + rx, width - 1) - std::max(x - rx, 0) + 1;
                const float count = float(cols * rows);
                s.meanA[x] = a / count;
                s.meanB[x] = b / count;
            }
            sink(y, s.meanA, s.meanB);
        }
    }
};

using RangeBody = std::function<void(int begin, int end, BoxScratch &scratch)>;

struct RangeTask
{
    const RangeBody *body;
    int width;
    int begin;
    int end;
};

bool runRangeTask(const RangeTask &t)
{
    BoxScratch scratch(t.width);
    (*t.body)(t.begin, t.end, scratch);
    return true;
}

// Calls body on consecutive ranges covering [0, count), spread over Qt's global pool.
void forEachRange(int count, int width, const RangeBody &body)
{
    const int threads = effectThreadCount();
    if (threads < 2 || count < 2) {
        runRangeTask({&body, width, 0, count});
        return;
    }
    const int tasks = std::min(count, 2 * threads);
    const int chunk = (count + tasks - 1) / tasks;
    QList<RangeTask> list;
    for (int b = 0; b < count; b += chunk)
        list.append({&body, width, b, std::min(b + chunk, count)});
    QtConcurrent::blockingFilter(list, runRangeTask);
}

// Box means of two quantities over windows of (2 r + 1)^2 pixels clipped to the frame;
// sink(y, meanA, meanB) receives the means of every row, from several threads at once.
template <class Sink>
void boxMeans(int width, int height, int r, const RowSource &a, const RowSource &b,
              const Sink &sink)
{
    BoxMeans means(width, height, r, a, b);
    const int blocks = means.blocks();
    if (blocks > 1) {
        means.snapshots.resize(std::size_t(blocks - 1) * 2 * std::size_t(width));
        const int strips = (width + kStripColumns - 1) / kStripColumns;
        forEachRange(strips, width, [&](int s0, int s1, BoxScratch &s) {
            means.recordStrips(s0, s1, s);
        });
    }
    forEachRange(blocks, width, [&](int b0, int b1, BoxScratch &s) {
        for (int k = b0; k < b1; ++k)
            means.block(k, s, sink);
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
    const int n = int(3.0f * r + 0.5f);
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

} // namespace Kesto
