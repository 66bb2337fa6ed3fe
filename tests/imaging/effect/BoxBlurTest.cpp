#include "imaging/effect/BoxBlur.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/GaussianBlur.h"
#include "reference/ReferenceBlur.h"
#include "reference/TestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

using namespace Kesto;
using Kesto::Reference::maxAbsDiff;
using Kesto::Reference::randomImage;

namespace {

struct ThreadCountGuard
{
    ~ThreadCountGuard() { setEffectThreadCountForTesting(0); }
};

} // namespace

// boxesForGauss(s): x = 4 s^2, w = floor(sqrt(1 + x)), wl = w or w - 1 (odd), wu = wl + 2,
// m = floor((x - wl^2 - 4(wl + 1) + 1) * 3 / (-4(wl + 1)) + 0.5); boxes k < m have size wl.
TEST(BlurParamsTest, BoxesForGauss)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float sigma;
        std::array<int, 3> radii;
    } cases[] = {
        {1.0f, {0, 0, 1}}, // x 4, w 2, wl 1, wu 3, m = round(-12 / -8 = 1.5) = 2
        {0.0f, {0, 0, 0}}, // x 0, w 1, wl 1, m = round(-24 / -8 = 3) = 3
        {0.3f, {0, 0, 0}}, // x 0.36, w 1, wl 1, m = round(2.76) = 3
        {2.0f, {1, 1, 2}}, // x 16, w 4, wl 3, wu 5, m = round(-24 / -16 = 1.5) = 2
        {3.0f, {2, 2, 3}}, // x 36, w 6, wl 5, wu 7, m = round(-36 / -24 = 1.5) = 2
        {10.0f, {9, 9, 10}}, // x 400, w 20, wl 19, wu 21, m = round(-120 / -80 = 1.5) = 2
        // The glow lengths of a 1920 x 1080 frame at the default settings 5 and 3:
        // diag = sqrtf(4852800) = 2202.907, g1 = 0.05 * diag / 10 = 11.0145,
        // g2 = 0.03 * diag / 10 = 6.6087.
        // g1: x 485.28, w 22, wl 21, wu 23, m = round(128.16 / 88 = 1.456) = 1 -> 10, 11, 11.
        // g2: x 174.70, w 13, wl 13, wu 15, m = round(147.9 / 56 = 2.641) = 3 -> 6, 6, 6.
        {0.05f * std::sqrt(4852800.0f) / 10.0f, {10, 11, 11}},
        {0.03f * std::sqrt(4852800.0f) / 10.0f, {6, 6, 6}},
        {-2.0f, {1, 1, 2}}, // the formula is even in sigma
        {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0}},
        {inf, {0, 0, 0}},
        {-inf, {0, 0, 0}},
        {1e6f, {999999, 999999, 1000000}},
        {3e9f, {999999, 999999, 1000000}}, // capped at 1e6
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sigma);
        EXPECT_EQ(boxesForGauss(c.sigma), c.radii);
    }
}

// f = 12 s^2 / 3 + 1, g = int(sqrt f) made even, h = ((g+1)^2 - f) / ((g+1)^2 - (g-1)^2),
// w1 = h / (g - 1), w2 = (1 - h) / (g + 1), r = g / 2.
TEST(BlurParamsTest, BoxBlurParams)
{
    const struct
    {
        float sigma;
        int radius;
        float w1, w2;
    } cases[] = {
        {2.0f, 2, 1.0f / 6.0f, 1.0f / 10.0f}, // f 17, g 4, h 8/16
        {1.0f, 1, 0.5f, 0.5f / 3.0f}, // f 5, g 2, h 4/8
        {3.0f, 3, 0.1f, 0.5f / 7.0f}, // f 37, g 6, h 12/24
        {0.5f, 1, 0.875f, 0.125f / 3.0f}, // f 2, g 1 -> 2, h 7/8
        {-2.0f, 2, 1.0f / 6.0f, 1.0f / 10.0f}, // even in sigma
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sigma);
        const BoxBlurParams p(3, c.sigma, 0.0f);
        EXPECT_FALSE(p.x.skip);
        EXPECT_EQ(p.x.passes, 3);
        EXPECT_EQ(p.x.radius, c.radius);
        EXPECT_FLOAT_EQ(p.x.innerBoxWeight, c.w1);
        EXPECT_FLOAT_EQ(p.x.outerBoxWeight, c.w2);
        EXPECT_FLOAT_EQ(p.x.centreWeight, c.w1 + c.w2);
        // One pass sums to 1: (2r - 1) central taps and two end taps.
        EXPECT_NEAR((2 * c.radius - 1) * p.x.centreWeight + 2 * p.x.outerBoxWeight, 1.0f, 1e-6f);
        EXPECT_TRUE(p.y.skip);
    }
    for (float s : {1e-6f, -1e-6f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_TRUE(BoxBlurParams(3, s, s).x.skip) << s;
    EXPECT_FALSE(BoxBlurParams(3, 2e-6f, 0.0f).x.skip);
}

// The 4 x 3 image v(x, y) = x + 4 y:
//    0  1  2  3
//    4  5  6  7
//    8  9 10 11
// Radius {1, 1}: corner (0, 0) averages 0 1 4 5 -> 10 / 4 = 2.5; (1, 1) averages the
// top-left 3 x 3 -> 45 / 9 = 5. {1, 0} at (0, 0): (0 + 1) / 2; {0, 1} at (0, 1):
// (0 + 4 + 8) / 3 = 4. A radius beyond the image gives the mean 66 / 12 = 5.5.
TEST(BoxBlurPassTest, SmallIntegerImage)
{
    const int w = 4, h = 3;
    std::vector<float> src(w * h);
    for (int i = 0; i < w * h; ++i)
        src[i] = float(i);
    const struct
    {
        BoxRadius radius;
        std::vector<float> expected;
    } cases[] = {
        {{1, 1}, {2.5f, 3.0f, 4.0f, 4.5f, 4.5f, 5.0f, 6.0f, 6.5f, 6.5f, 7.0f, 8.0f, 8.5f}},
        {{1, 0}, {0.5f, 1.0f, 2.0f, 2.5f, 4.5f, 5.0f, 6.0f, 6.5f, 8.5f, 9.0f, 10.0f, 10.5f}},
        {{0, 1}, {2.0f, 3.0f, 4.0f, 5.0f, 4.0f, 5.0f, 6.0f, 7.0f, 6.0f, 7.0f, 8.0f, 9.0f}},
        {{9, 9}, std::vector<float>(12, 5.5f)},
        {{0, 0}, src},
        {{-3, -1}, src}, // negative radii count as 0
        {{2, 0}, {1.0f, 1.5f, 1.5f, 2.0f, 5.0f, 5.5f, 5.5f, 6.0f, 9.0f, 9.5f, 9.5f, 10.0f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.radius.x << ", " << c.radius.y);
        std::vector<float> dst(w * h, -1.0f);
        boxBlurPass(c.radius, w, h, src.data(), dst.data(), 0, 0, w, h);
        EXPECT_EQ(dst, c.expected);
    }
}

TEST(BoxBlurPassTest, WritesOnlyTheClippedRectangle)
{
    const int w = 37, h = 23, pad = 64;
    const std::vector<float> src = randomImage(w, h, 1);
    const float sentinel = -123.0f;
    const struct
    {
        int left, top, right, bottom;
    } rects[] = {{5, 3, 20, 17}, {-10, -4, 8, 6},  {30, 15, 60, 40}, {7, 7, 7, 12},
                 {12, 9, 4, 2},  {50, 50, 60, 60}, {0, 0, w, h}};
    for (const auto &r : rects) {
        SCOPED_TRACE(::testing::Message()
                     << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        std::vector<float> buffer(w * h + 2 * pad, sentinel);
        float *dst = buffer.data() + pad;
        boxBlurPass({3, 2}, w, h, src.data(), dst, r.left, r.top, r.right, r.bottom);
        std::vector<float> full(w * h);
        Reference::boxBlurPass(3, 2, w, h, src.data(), full.data(), 0, 0, w, h);
        for (int i = 0; i < pad; ++i) {
            ASSERT_EQ(buffer[i], sentinel);
            ASSERT_EQ(buffer[pad + w * h + i], sentinel);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= std::max(r.left, 0) && x < std::min(r.right, w)
                    && y >= std::max(r.top, 0) && y < std::min(r.bottom, h);
                if (inside)
                    EXPECT_NEAR(dst[y * w + x], full[y * w + x], 1e-5f) << x << "," << y;
                else
                    ASSERT_EQ(dst[y * w + x], sentinel) << x << "," << y;
            }
    }
}

TEST(BoxBlurPassTest, SameBufferIsRefused)
{
    std::vector<float> img(16, 1.0f);
    EXPECT_THROW(boxBlurPass({1, 1}, 4, 4, img.data(), img.data(), 0, 0, 4, 4),
                 std::invalid_argument);
}

// The glow runs {r, 0} over ranges of rows and {0, r} over ranges of columns, the ranges
// set by the thread count. Each range must give the same bits as the whole-image call,
// which a running sum over a zero radius ((a + b) - a) would not.
TEST(BoxBlurPassTest, ZeroRadiusAxisIsSplitInvariant)
{
    const int w = 61, h = 47;
    const std::vector<float> src = randomImage(w, h, 7);
    for (int r : {1, 2, 5, 70}) {
        SCOPED_TRACE(r);
        std::vector<float> rowsWhole(w * h), colsWhole(w * h);
        boxBlurPass({r, 0}, w, h, src.data(), rowsWhole.data(), 0, 0, w, h);
        boxBlurPass({0, r}, w, h, src.data(), colsWhole.data(), 0, 0, w, h);
        for (int parts : {2, 3, 5, 8}) {
            std::vector<float> rows(w * h), cols(w * h);
            for (int p = 0; p < parts; ++p) {
                boxBlurPass({r, 0}, w, h, src.data(), rows.data(), 0, h * p / parts, w,
                            h * (p + 1) / parts);
                boxBlurPass({0, r}, w, h, src.data(), cols.data(), w * p / parts, 0,
                            w * (p + 1) / parts, h);
            }
            EXPECT_EQ(rows, rowsWhole) << parts;
            EXPECT_EQ(cols, colsWhole) << parts;
        }
    }
}

TEST(BoxBlurPassTest, AgreesWithTheReference)
{
    const int w = 83, h = 59;
    const std::vector<float> src = randomImage(w, h, 3);
    const BoxRadius radii[] = {{0, 0}, {1, 1}, {4, 0}, {0, 6}, {3, 9}, {40, 2}, {100, 100}};
    for (const BoxRadius &r : radii) {
        std::vector<float> a(w * h), b(w * h);
        boxBlurPass(r, w, h, src.data(), a.data(), 0, 0, w, h);
        Reference::boxBlurPass(r.x, r.y, w, h, src.data(), b.data(), 0, 0, w, h);
        EXPECT_EQ(a, b) << r.x << "," << r.y;
    }
}

TEST(BoxGaussTest, AgreesWithTheReferenceAt1080p)
{
    ThreadCountGuard guard;
    const int w = 1920, h = 1080;
    const std::vector<float> src = randomImage(w, h, 11);
    std::vector<float> dst(src.size()), temp(src.size());
    for (float sigma : {2.0f, 10.0f, 30.0f, 100.0f}) {
        SCOPED_TRACE(sigma);
        const std::vector<float> expected = Reference::boxGauss2D(src, w, h, sigma);
        for (int threads : {1, 0}) {
            setEffectThreadCountForTesting(threads);
            boxGauss2D(src.data(), dst.data(), temp.data(), w, h, sigma);
            EXPECT_LE(maxAbsDiff(dst, expected), 1e-5f) << threads;
            // Only independent lines are reordered, so the bits agree.
            EXPECT_EQ(dst, expected) << threads;
        }
    }
}

TEST(BoxGaussTest, BaselineAndAvxPathsAgreeBitForBit)
{
    ThreadCountGuard guard;
    setEffectThreadCountForTesting(1);
    const int w = 517, h = 203;
    const std::vector<float> src = randomImage(w, h, 13);
    std::vector<float> fast(src.size()), baseline(src.size()), temp(src.size());
    for (float sigma : {0.8f, 3.0f, 41.0f}) {
        boxGauss2D(src.data(), fast.data(), temp.data(), w, h, sigma);
        setForceBaselineBoxPassesForTesting(true);
        boxGauss2D(src.data(), baseline.data(), temp.data(), w, h, sigma);
        setForceBaselineBoxPassesForTesting(false);
        EXPECT_EQ(fast, baseline) << sigma;
    }
}

TEST(BoxGaussTest, InPlaceAndThreadInvariant)
{
    ThreadCountGuard guard;
    const int w = 203, h = 131;
    const std::vector<float> src = randomImage(w, h, 5);
    std::vector<float> temp(src.size()), first(src.size());
    setEffectThreadCountForTesting(1);
    boxGauss2D(src.data(), first.data(), temp.data(), w, h, 4.5f);
    for (int threads : {2, 3, 8}) {
        setEffectThreadCountForTesting(threads);
        std::vector<float> inPlace = src;
        boxGauss2D(inPlace.data(), inPlace.data(), temp.data(), w, h, 4.5f);
        EXPECT_EQ(inPlace, first) << threads;
    }
}
