#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/Sharpen.h"
#include "imaging/effect/WorkArea.h"
#include "reference/ReferenceBlur.h"
#include "reference/ReferenceSharpen.h"
#include "reference/TestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace Kesto;
using Kesto::Reference::maxAbsDiff;
using Kesto::Reference::randomImage;

namespace {

struct ThreadCountGuard
{
    ~ThreadCountGuard() { setEffectThreadCountForTesting(0); }
};

std::vector<float> filtered(const std::vector<float> &guide, const std::vector<float> &src, int w,
                            int h, int radius, float eps)
{
    WorkArea wa;
    std::vector<float> out(src.size(), -1.0f);
    guidedFilter(wa, w, h, guide.data(), src.data(), out.data(), radius, eps);
    return out;
}

// An image of columns: every row is the given row.
std::vector<float> columns(const std::vector<double> &row, int h)
{
    std::vector<float> v;
    for (int y = 0; y < h; ++y)
        for (double x : row)
            v.push_back(float(x));
    return v;
}

// Mean of each x-window [x - n, x + n] clipped to the row, summed directly in double.
std::vector<double> windowMeans(const std::vector<double> &v, int n)
{
    const int w = int(v.size());
    std::vector<double> out(v.size());
    for (int x = 0; x < w; ++x) {
        double s = 0;
        int c = 0;
        for (int k = std::max(x - n, 0); k <= std::min(x + n, w - 1); ++k, ++c)
            s += v[std::size_t(k)];
        out[std::size_t(x)] = s / c;
    }
    return out;
}

// Images whose rows are all equal reduce every two-dimensional box mean to the mean over
// the row window, so the filter of such an image with guide = p follows from 1-D window
// means: mean I, var = mean(I^2) - mean(I)^2 + eps, a = (mean(I p) - mean I mean p) / var,
// b = mean p - a mean I, q = mean(a) I + mean(b).
std::vector<double> selfGuidedProfile(const std::vector<double> &p, int n, double eps)
{
    std::vector<double> sq(p.size());
    for (std::size_t i = 0; i < p.size(); ++i)
        sq[i] = p[i] * p[i];
    const std::vector<double> m = windowMeans(p, n);
    const std::vector<double> mm = windowMeans(sq, n);
    std::vector<double> a(p.size()), b(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        a[i] = (mm[i] - m[i] * m[i]) / (std::max(mm[i] - m[i] * m[i], 0.0) + eps);
        b[i] = m[i] - a[i] * m[i];
    }
    const std::vector<double> ma = windowMeans(a, n);
    const std::vector<double> mb = windowMeans(b, n);
    std::vector<double> q(p.size());
    for (std::size_t i = 0; i < p.size(); ++i)
        q[i] = std::min(std::max(ma[i] * p[i] + mb[i], 0.0), 1.0);
    return q;
}

// Sharp shapes and lines over a gradient: the filter's real input.
std::vector<float> edgeImage(int w, int h, int phase)
{
    std::vector<float> v(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float f = float(x + y) / float(w + h);
            if (((x + phase) / 9 + y / 6) % 3 == 0)
                f = 0.95f;
            if (x == y + phase || x == w - 1 - y / 2)
                f = 0.0f;
            v[std::size_t(y) * w + x] = f;
        }
    return v;
}

} // namespace

// The step 0 | 1 between columns 4 and 5, radius 1, eps 0.01. By hand: mean I is 1/3 at
// column 4 and 2/3 at column 5, so var there is 2/9 + eps and a = A = (2/9) / (2/9 + 0.01)
// = 0.956938, 0 elsewhere; b = mean I (1 - a): 0.014354 and 0.028708, 0 left, 1 right.
// q: column 3 = b4 / 3 = 0.004785, column 4 = (b4 + b5) / 3 = 0.014354,
// column 5 = 2A/3 + (b4 + b5 + 1) / 3 = 0.985646, column 6 = A/3 + (b5 + 2) / 3 = 0.995215;
// 0 further left and 1 further right.
TEST(GuidedFilterTest, StepEdgeProfile)
{
    const std::vector<double> step = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    const std::vector<float> img = columns(step, 10);
    const std::vector<float> q = filtered(img, img, 10, 10, 1, 0.01f);
    const double expected[10] = {0, 0, 0, 0.004785, 0.014354, 0.985646, 0.995215, 1, 1, 1};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_NEAR(q[std::size_t(y * 10 + x)], expected[x], 1e-6) << x << "," << y;
}

// Steps near the frame's edge, so the windows that matter are clipped there; checked against
// the 1-D derivation.
TEST(GuidedFilterTest, StepsAtTheBorders)
{
    const struct
    {
        std::vector<double> row;
        int n;
        double eps;
    } cases[] = {
        {{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 0.01},
        {{0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, 2, 0.05},
        {{0.2, 0.9, 0.9, 0.1, 0.1, 0.1, 0.6, 0.6, 0.3, 0.3}, 1, 0.02},
        {{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, 12, 0.01}, // windows wider than the frame
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " eps " << c.eps);
        const std::vector<float> img = columns(c.row, 10);
        const std::vector<float> q = filtered(img, img, 10, 10, c.n, float(c.eps));
        const std::vector<double> expected = selfGuidedProfile(c.row, c.n, c.eps);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_NEAR(q[std::size_t(y * 10 + x)], expected[std::size_t(x)], 1e-6)
                    << x << "," << y;
    }
}

// With eps far above every local variance a is about 0, so b is about mean p and the output
// is the box mean of the box mean of the channel.
TEST(GuidedFilterTest, LargeEpsGivesTheSmoothedMean)
{
    const int w = 37, h = 23;
    const std::vector<float> guide = randomImage(w, h, 5);
    const std::vector<float> p = randomImage(w, h, 6);
    const int n = 2;
    std::vector<float> m1(p.size()), m2(p.size());
    Reference::boxBlurPass(n, n, w, h, p.data(), m1.data(), 0, 0, w, h);
    Reference::boxBlurPass(n, n, w, h, m1.data(), m2.data(), 0, 0, w, h);
    EXPECT_LT(maxAbsDiff(filtered(guide, p, w, h, n, 1e6f), m2), 1e-5f);
}

// A flat channel comes back flat: guided by itself (as in sharpen and fine detail) to within
// rounding, and under any guide to within the rounding of the covariance divided by eps.
TEST(GuidedFilterTest, FlatImageIsUnchanged)
{
    const int w = 70, h = 66;
    for (float v : {0.0f, 0.3f, 0.7f, 1.0f}) {
        const std::vector<float> flat(std::size_t(w) * h, v);
        const std::vector<float> guide = randomImage(w, h, 9);
        for (int n : {1, 3, 20}) {
            EXPECT_LT(maxAbsDiff(filtered(flat, flat, w, h, n, 0.01f), flat), 1e-6f) << v;
            EXPECT_LT(maxAbsDiff(filtered(guide, flat, w, h, n, 0.01f), flat), 1e-5f) << v;
        }
    }
}

TEST(GuidedFilterTest, BadArguments)
{
    const int w = 12, h = 9;
    const std::vector<float> img = randomImage(w, h, 1);
    WorkArea wa;
    std::vector<float> out(img.size(), -1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float eps : {0.0f, -0.5f, nan, inf, -inf}) {
        EXPECT_THROW(guidedFilter(wa, w, h, img.data(), img.data(), out.data(), 2, eps),
                     std::invalid_argument)
            << eps;
        EXPECT_EQ(out[0], -1.0f);
    }
    // A radius below 1 copies.
    for (int radius : {0, -3}) {
        std::vector<float> copy(img.size(), -1.0f);
        guidedFilter(wa, w, h, img.data(), img.data(), copy.data(), radius, 0.01f);
        EXPECT_EQ(copy, img);
    }
}

// The block-parallel filter against one full-frame box mean per quantity, on a size that is
// no multiple of the blocks and strips, at effect thread counts 1 and 8.
TEST(GuidedFilterTest, MatchesReferenceAndThreadCounts)
{
    ThreadCountGuard guard;
    const int w = 130, h = 277;
    const std::vector<std::vector<float>> sources = {randomImage(w, h, 21), edgeImage(w, h, 0)};
    const std::vector<float> guide = edgeImage(w, h, 3);
    for (const std::vector<float> &p : sources)
        for (int n : {1, 3, 22, 200})
            for (float eps : {0.01f, 0.09f, 2.0f}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " eps " << eps);
                const std::vector<float> ref = Reference::guidedFilter(guide, p, w, h, n, eps);
                setEffectThreadCountForTesting(1);
                const std::vector<float> one = filtered(guide, p, w, h, n, eps);
                setEffectThreadCountForTesting(8);
                const std::vector<float> eight = filtered(guide, p, w, h, n, eps);
                EXPECT_LT(maxAbsDiff(one, ref), 1e-5f);
                EXPECT_EQ(one, eight);
            }
}

TEST(SharpenArithmeticTest, BoxRadiusRule)
{
    // int(3 r + 0.5): 0.3 -> int(1.4) = 1, 0.5 -> 2, 1.0 -> 3; values below 2 become 1.
    const struct
    {
        float r;
        int n;
    } cases[] = {{0.1f, 1}, {0.3f, 1}, {0.5f, 2}, {1.0f, 3}, {2.2f, 7}, {7.34f, 22}};
    for (const auto &c : cases)
        EXPECT_EQ(sharpenBoxRadius(c.r), c.n) << c.r;
}

TEST(SharpenArithmeticTest, GreyOverItsOwnBaseOnlyDarkens)
{
    for (float boost : {0.5f, 2.0f, 10.0f})
        for (float v : {0.1f, 0.45f, 0.8f, 1.0f}) {
            float r = v, g = v, b = v;
            sharpenColourSpan(&r, &g, &b, &v, &v, &v, 1, 3.0f, boost);
            const float expected = v * (1.0f - 0.215f * boost / 10.0f);
            EXPECT_NEAR(r, expected, 1e-5f) << boost << " " << v;
            EXPECT_NEAR(g, expected, 1e-5f) << boost << " " << v;
            EXPECT_NEAR(b, expected, 1e-5f) << boost << " " << v;
        }
}

TEST(SharpenArithmeticTest, LuminanceAndUnsharpMask)
{
    const float r[] = {1, 0, 0, 0.5f}, g[] = {0, 1, 0, 0.5f}, b[] = {0, 0, 1, 0.5f};
    float y[4];
    computeLuminance(r, g, b, y, 4);
    EXPECT_FLOAT_EQ(y[0], 0.299f);
    EXPECT_FLOAT_EQ(y[1], 0.587f);
    EXPECT_FLOAT_EQ(y[2], 0.114f);
    EXPECT_NEAR(y[3], 0.5f, 1e-7f);

    // v + (v - base) a, clamped: 0.6 + 0.1 * 2 = 0.8; 0.6 - 0.4 * 2 < 0; 0.9 + 0.3 * 2 > 1.
    float v[] = {0.6f, 0.6f, 0.9f, 0.4f};
    const float base[] = {0.5f, 1.0f, 0.6f, 0.4f};
    unsharpSpan(v, base, 4, 2.0f);
    EXPECT_NEAR(v[0], 0.8f, 1e-6f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 1.0f);
    EXPECT_EQ(v[3], 0.4f);
}

// Three channels band by band against the whole-frame filter of each: heights just below,
// at and above one band and several bands, radii up to beyond the frame. Thread counts 1,
// 2, 3 and 8 give the same bits.
TEST(GuidedFilterTest, BandsAgreeWithTheWholeFrame)
{
    ThreadCountGuard guard;
    const int band = detail::guidedBandRows(1);
    const int w = 97;
    for (int h : {10, band - 1, band, band + 1, 3 * band + 5}) {
        const std::vector<float> guide = edgeImage(w, h, 3);
        const std::vector<std::vector<float>> src
            = {randomImage(w, h, 31), edgeImage(w, h, 1), std::vector<float>(std::size_t(w) * h, 0.4f)};
        for (int n : {1, 3, 40, 500}) {
            SCOPED_TRACE(testing::Message() << "h " << h << " n " << n);
            std::vector<float> first[3];
            for (int t : {1, 2, 3, 8}) {
                setEffectThreadCountForTesting(t);
                WorkArea wa;
                std::vector<float> out[3];
                float *outs[3];
                const float *ins[3];
                for (int c = 0; c < 3; ++c) {
                    out[c].assign(src[std::size_t(c)].size(), -1.0f);
                    outs[c] = out[c].data();
                    ins[c] = src[std::size_t(c)].data();
                }
                guidedFilterBands(wa, w, h, guide.data(), ins, outs, 3, n, 0.01f);
                if (t == 1) {
                    for (int c = 0; c < 3; ++c) {
                        EXPECT_LT(maxAbsDiff(out[c], filtered(guide, src[std::size_t(c)], w, h, n,
                                                               0.01f)),
                                  1e-5f)
                            << c;
                        first[c] = out[c];
                    }
                    continue;
                }
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(out[c], first[c]) << t << " threads, channel " << c;
            }
        }
    }
}

// A flat image guided by itself stays exactly flat through every band.
TEST(GuidedFilterTest, FlatImageStaysFlatThroughTheBands)
{
    const int w = 61, h = 3 * detail::guidedBandRows(3) + 7;
    const std::vector<float> flat(std::size_t(w) * h, 0.3f);
    for (int n : {1, 3, 200}) {
        WorkArea wa;
        std::vector<float> out(flat.size(), -1.0f);
        const float *in = flat.data();
        float *o = out.data();
        guidedFilterBands(wa, w, h, flat.data(), &in, &o, 1, n, 0.01f);
        EXPECT_EQ(out, flat) << n;
    }
}

// Banded guided filters on threads of our own, each with its own work area and all its
// bands on its own thread, at once: each gets what it gets alone. Runs under the thread
// sanitizer, which sees all of this synchronisation.
TEST(GuidedFilterTest, BandsOnThreadsOfOurOwn)
{
    ThreadCountGuard guard;
    setEffectThreadCountForTesting(1);
    const int w = 83, h = 3 * detail::guidedBandRows(2) + 11;
    const std::vector<float> guide = edgeImage(w, h, 2);
    const std::vector<float> p = randomImage(w, h, 41), q = edgeImage(w, h, 5);
    auto run = [&](int radius) {
        WorkArea wa;
        std::vector<float> a(p.size()), b(q.size());
        const float *ins[2] = {p.data(), q.data()};
        float *outs[2] = {a.data(), b.data()};
        guidedFilterBands(wa, w, h, guide.data(), ins, outs, 2, radius, 0.02f);
        return std::make_pair(a, b);
    };
    const auto e1 = run(2), e2 = run(9);
    std::pair<std::vector<float>, std::vector<float>> o1, o2;
    std::thread t1([&] { o1 = run(2); });
    std::thread t2([&] { o2 = run(9); });
    t1.join();
    t2.join();
    EXPECT_EQ(o1, e1);
    EXPECT_EQ(o2, e2);
}

// The in-place sharpen against the banded filter into separate base planes followed by the
// unsharp mask (or the colour boost): the same bits, for one band, a few, and more bands
// than threads (runs of several bands whose edge rows are held back), at thread counts
// 1, 2, 3 and 8.
TEST(GuidedFilterTest, InPlaceSharpenIsTheBandedBaseBitForBit)
{
    ThreadCountGuard guard;
    const int w = 53;
    for (int n : {1, 3, 40}) {
        const int band = detail::guidedBandRows(n);
        for (int h : {10, band - 1, band + 1, 2 * band + 3, 12 * band + 7}) {
            const std::vector<float> src[3] = {randomImage(w, h, 7), edgeImage(w, h, 2),
                                               randomImage(w, h, 8)};
            std::vector<float> luma(src[0].size());
            computeLuminance(src[0].data(), src[1].data(), src[2].data(), luma.data(),
                             luma.size());
            for (float boost : {0.0f, 2.5f}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " h " << h << " boost " << boost);
                const float amount = 3.0f, eps = 0.02f;
                std::vector<float> expected[3] = {src[0], src[1], src[2]};
                {
                    setEffectThreadCountForTesting(1);
                    WorkArea wa;
                    std::vector<float> base[3];
                    const float *ins[3];
                    float *outs[3];
                    for (int c = 0; c < 3; ++c) {
                        base[c].assign(src[c].size(), -1.0f);
                        ins[c] = src[c].data();
                        outs[c] = base[c].data();
                    }
                    guidedFilterBands(wa, w, h, luma.data(), ins, outs, 3, n, eps);
                    if (boost == 0.0f) {
                        for (int c = 0; c < 3; ++c)
                            unsharpSpan(expected[c].data(), base[c].data(), expected[c].size(),
                                        amount);
                    } else {
                        sharpenColourSpan(expected[0].data(), expected[1].data(),
                                          expected[2].data(), base[0].data(), base[1].data(),
                                          base[2].data(), expected[0].size(), amount, boost);
                    }
                }
                for (int t : {1, 2, 3, 8}) {
                    setEffectThreadCountForTesting(t);
                    WorkArea wa;
                    std::vector<float> planes[3] = {src[0], src[1], src[2]};
                    float *const ptrs[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
                    guidedSharpenInPlace(wa, w, h, luma.data(), ptrs, n, eps, amount, boost);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_TRUE(planes[c] == expected[c]) << t << " threads, channel " << c;
                }
            }
        }
    }
}
