/*
 * Exercises gaussianBlurFloat through properties that need no stored images, such as constant
 * input, unit mass, variance and ramps, then by exact comparison of the SSE path with the scalar
 * one and with a reference blur. Further tests cover weighting, clamping, cancellation and
 * rejected sizes, and one checks Progress alone. Most single-channel tests go through blur1, while
 * tests of strides, weights or progress call the blur directly. The scalar switch and the Qt
 * message handler are process-wide, so a test that changes one must put it back before the next
 * test runs.
 */
#include "imaging/effect/GaussianBlur.h"
#include "reference/ReferenceBlur.h"
#include "reference/TestImages.h"

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace Kesto;

namespace {

// Blurs a one-channel w x h image over its whole area.
std::vector<float> blur1(const std::vector<float> &src, int w, int h, float sx, float sy,
                         BlurRect rect = {})
{
    // A right edge of 0 stands for the whole image, so an explicit rectangle ending at 0 cannot be
    // passed through this helper.
    if (rect.right == 0)
        rect = {0, 0, w, h};
    // Starting from a copy gives the pixels outside rect a known value, on which the whole-array
    // comparison with the reference depends.
    std::vector<float> dst = src;
    std::vector<float> temp(src.size());
    BlurWorkspace ws;
    const std::uint8_t on = 1;
    gaussianBlurFloat(src.data(), w, dst.data(), w, 1, &on, sx, sy, temp.data(), ws, rect, w, h,
                      nullptr, false, -1);
    return dst;
}

// Restores the normal path in the destructor because a failing ASSERT returns from the test early
// and would leave later tests on the scalar path.
struct ScalarGuard
{
    ~ScalarGuard() { setForceScalarBlurForTesting(false); }
};

// Qt takes a plain function as handler, which cannot capture a local list, so the list is reached
// through this pointer. Messages are dropped while it is null.
QStringList *s_messages = nullptr;
void collect(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (s_messages)
        s_messages->append(msg);
}

} // namespace

TEST(GaussianBlurTest, ConstantImageStaysConstant)
{
    const int w = 150, h = 90;
    const std::vector<float> src(w * h, 0.37f);
    // The larger sigmas reach far past the edges of a 90-row image, so the border handling must
    // also keep the total weight at 1.
    for (float sigma : {0.5f, 2.0f, 7.3f, 30.0f}) {
        const std::vector<float> dst = blur1(src, w, h, sigma, sigma);
        for (float v : dst)
            ASSERT_NEAR(v, 0.37f, 1e-6f) << sigma;
    }
}

// An impulse keeps its mass, and three extended-box passes of variance (f - 1) / 12 each
// add up to exactly sigma^2 per axis.
TEST(GaussianBlurTest, ImpulseHasUnitSumAndVarianceSigmaSquared)
{
    // The impulse has 100 pixels on each side, far more than the blur reaches at sigma 9.45, so no
    // mass meets a border and distorts the sums.
    const int n = 201, c = 100;
    std::vector<float> src(n * n, 0.0f);
    src[c * n + c] = 1.0f;
    for (float sigma : {1.7f, 3.3f, 6.1f, 9.45f}) {
        SCOPED_TRACE(sigma);
        const std::vector<float> dst = blur1(src, n, n, sigma, sigma);
        double sum = 0, vx = 0, vy = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double v = dst[y * n + x];
                sum += v;
                vx += v * (x - c) * (x - c);
                vy += v * (y - c) * (y - c);
            }
        EXPECT_NEAR(sum, 1.0, 1e-5);
        // The tolerance is relative: sigma 3.3 expects a variance of 10.89 within about 0.011.
        const double s2 = double(sigma) * sigma;
        EXPECT_NEAR(vx / sum, s2, s2 * 1e-3);
        EXPECT_NEAR(vy / sum, s2, s2 * 1e-3);
    }
}

TEST(GaussianBlurTest, RowsOnlyWhenSigmaYIsZero)
{
    const int w = 80, h = 40;
    std::vector<float> src(w * h, 0.0f);
    src[20 * w + 40] = 1.0f;
    const std::vector<float> dst = blur1(src, w, h, 3.0f, 0.0f);
    // The neighbouring rows must be exactly 0, not merely small: with a vertical sigma of 0 no
    // column pass may spread anything.
    for (int x = 0; x < w; ++x) {
        ASSERT_EQ(dst[19 * w + x], 0.0f) << x;
        ASSERT_EQ(dst[21 * w + x], 0.0f) << x;
    }
    EXPECT_GT(dst[20 * w + 43], 0.0f);
}

// Running sums over values up to 4 drift by a few float steps, hence the tolerance.
TEST(GaussianBlurTest, LinearRampIsPreservedAwayFromTheBorders)
{
    const int w = 160, h = 120;
    std::vector<float> src(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src[y * w + x] = 0.01f * x + 0.02f * y;
    const float sigma = 4.0f;
    // Each of the three passes looks one radius further, so pixels closer than three radii to an
    // edge may mix in border values and are left out. The x radius serves both axes because the
    // sigmas are equal.
    const int reach = 3 * BoxBlurParams(3, sigma, sigma).x.radius;
    const std::vector<float> dst = blur1(src, w, h, sigma, sigma);
    for (int y = reach; y < h - reach; ++y)
        for (int x = reach; x < w - reach; ++x)
            ASSERT_NEAR(dst[y * w + x], src[y * w + x], 5e-5f) << x << "," << y;
}

// Odd size, three interleaved channels with the middle one disabled, padded strides and a
// sub-rectangle: the scalar path gives the SSE path's bits, the disabled channel is a copy
// and nothing outside rect changes.
TEST(GaussianBlurTest, ScalarPathMatchesSSEBitForBit)
{
    ScalarGuard guard;
    // Without SSE both runs would take the scalar path, and the comparison would pass without
    // testing anything.
    ASSERT_TRUE(cpuHasSSE());
    // Strides count pixels, not floats or bytes: the checks below index with (y * stride + x) *
    // ch. The two differ from each other and from w, so mixing them up shifts the rows.
    const int w = 173, h = 97, ch = 3, srcStride = 181, dstStride = 177;
    const std::vector<float> src = Reference::randomValues(std::size_t(srcStride) * h * ch, 21);
    const std::uint8_t enabled[3] = {1, 0, 1};
    const BlurRect rect {9, 4, 150, 90};
    std::vector<float> out[2];
    for (int scalar = 0; scalar < 2; ++scalar) {
        setForceScalarBlurForTesting(scalar == 1);
        // The value -5 cannot result from averaging the source values, so it marks what was not
        // written. Comparing the whole vectors also covers the padding at the end of each row.
        out[scalar].assign(std::size_t(dstStride) * h * ch, -5.0f);
        BlurWorkspace ws;
        gaussianBlurFloat(src.data(), srcStride, out[scalar].data(), dstStride, ch, enabled, 2.7f,
                          5.2f, nullptr, ws, rect, w, h, nullptr, false, -1);
    }
    EXPECT_EQ(out[0], out[1]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float *d = &out[0][(std::size_t(y) * dstStride + x) * ch];
            const float *s = &src[(std::size_t(y) * srcStride + x) * ch];
            // The disabled channel is checked before the rectangle test, because it is copied over
            // the full image and not just inside rect.
            ASSERT_EQ(d[1], s[1]) << x << "," << y;
            // The rectangle is half open: columns 9 to 149 and rows 4 to 89 are blurred.
            const bool inside
                = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            if (!inside) {
                ASSERT_EQ(d[0], -5.0f) << x << "," << y;
                ASSERT_EQ(d[2], -5.0f) << x << "," << y;
            }
        }
}

TEST(GaussianBlurTest, AgreesWithTheReference)
{
    const int w = 300, h = 200;
    const std::vector<float> src = Reference::randomValues(std::size_t(w) * h, 4);
    const struct
    {
        float sx, sy;
        BlurRect rect;
    } cases[] = {{2.5f, 6.0f, {0, 0, w, h}},
                 {11.0f, 1.2f, {70, 130, 220, 190}},
                 {0.0f, 4.0f, {10, 10, 50, 50}},
                 {3.0f, 0.0f, {150, 0, 300, 80}}};
    // The results must be equal, not close, so a change in the order of the float operations can
    // fail here even if the blur stays accurate. The cases also cover partial rectangles and a
    // zero sigma on either axis.
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sx << " " << c.sy);
        const std::vector<float> a = blur1(src, w, h, c.sx, c.sy, c.rect);
        const std::vector<float> b = Reference::gaussianBlur(
            src, w, h, c.sx, c.sy, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        EXPECT_EQ(a, b);
    }
}

// Weighted mode averages by weight: samples of weight 0 do not count at all.
TEST(GaussianBlurTest, WeightedModeIgnoresZeroWeightSamples)
{
    const int w = 64, h = 48;
    std::vector<float> src(std::size_t(w) * h * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The hole holds 9 with weight 0 and its surroundings 0.5 with weight 1. If the hole
            // counted at all, values near its edge would rise clearly above 0.5.
            const bool hole = x >= 20 && x < 40 && y >= 10 && y < 30;
            src[(y * w + x) * 2 + 0] = hole ? 9.0f : 0.5f;
            src[(y * w + x) * 2 + 1] = hole ? 0.0f : 1.0f;
        }
    const std::uint8_t enabled[2] = {1, 1};
    std::vector<float> dst(src.size(), 0.0f);
    BlurWorkspace ws;
    gaussianBlurFloat(src.data(), w, dst.data(), w, 2, enabled, 3.0f, 3.0f, nullptr, ws,
                      BlurRect {0, 0, w, h}, w, h, nullptr, false, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float weight = dst[(y * w + x) * 2 + 1];
            // The value is checked only where enough weight arrived, since a weighted average has
            // no dependable value when its total weight is near 0.
            if (weight > 1e-3f) {
                ASSERT_NEAR(dst[(y * w + x) * 2], 0.5f, 1e-4f) << x << "," << y;
            }
            ASSERT_GE(weight, -1e-6f);
            ASSERT_LE(weight, 1.0f + 1e-6f);
        }
    // The middle of the hole is far from any weight: there the product stays as computed.
    EXPECT_LT(dst[(20 * w + 30) * 2 + 1], 1e-3f);
}

TEST(GaussianBlurTest, ClampOutputKeepsResultsInTheUnitRange)
{
    const int w = 50, h = 40;
    // The source runs from -1 to 2 and sigma is small, so many blurred values still lie outside
    // the unit range on both sides and the clamp has work to do.
    const std::vector<float> src = Reference::randomValues(std::size_t(w) * h, 8, -1.0f, 2.0f);
    const std::uint8_t on = 1;
    std::vector<float> dst(src.size());
    BlurWorkspace ws;
    gaussianBlurFloat(src.data(), w, dst.data(), w, 1, &on, 0.7f, 0.7f, nullptr, ws,
                      BlurRect {0, 0, w, h}, w, h, nullptr, true, -1);
    // Starting at the opposite ends makes the exact checks below fail unless some result was
    // actually clamped to 0 and another to 1.
    float lo = 1.0f, hi = 0.0f;
    for (float v : dst) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 1.0f);
}

TEST(GaussianBlurTest, CancelBeforeTheCallReturnsAndRestoresTheProgressDepth)
{
    struct CountingProgress : Progress
    {
        int notified = 0;
        void notify() override { ++notified; }
    };
    const int w = 40, h = 30;
    const std::vector<float> src = Reference::randomValues(std::size_t(w) * h, 2);
    const std::uint8_t on = 1;
    BlurWorkspace ws;
    {
        CountingProgress progress;
        // Cancelled before the call, the blur must leave dst as it was, send no notification and
        // still return to depth 0, so that a caller can go on using the same progress object.
        progress.cancel();
        std::vector<float> dst(src.size(), -1.0f);
        gaussianBlurFloat(src.data(), w, dst.data(), w, 1, &on, 2.0f, 2.0f, nullptr, ws,
                          BlurRect {0, 0, w, h}, w, h, &progress, false, -1);
        EXPECT_EQ(progress.depth(), 0);
        EXPECT_EQ(progress.notified, 0);
        EXPECT_EQ(dst, std::vector<float>(src.size(), -1.0f));
    }
    {
        CountingProgress progress;
        std::vector<float> dst(src.size());
        gaussianBlurFloat(src.data(), w, dst.data(), w, 1, &on, 2.0f, 2.0f, nullptr, ws,
                          BlurRect {0, 0, w, h}, w, h, &progress, false, -1);
        EXPECT_EQ(progress.depth(), 0);
        EXPECT_GT(progress.notified, 0);
        // Reporting progress must not affect the numbers, so the result is compared with a run
        // that has none.
        EXPECT_EQ(dst, blur1(src, w, h, 2.0f, 2.0f));
    }
}

TEST(ProgressTest, RangesAndSteps)
{
    Progress p;
    p.startStep(0.25);
    p.setTotal(4);
    p.advance(2);
    // Half of a step worth 0.25 is done, which gives 0.125.
    EXPECT_DOUBLE_EQ(p.fraction(), 0.125);
    p.pushRange(); // folds 0.125 into the base of the outer range
    EXPECT_EQ(p.depth(), 1);
    p.startStep(0.5);
    p.setTotal(2);
    p.advance(2);
    // Inside a nested range the fraction is relative to that range: 0.5, not its share of the
    // outer step.
    EXPECT_DOUBLE_EQ(p.fraction(), 0.5);
    p.popRange(); // the nested range counts as finished: 0.125 + 0.25
    EXPECT_EQ(p.depth(), 0);
    EXPECT_DOUBLE_EQ(p.fraction(), 0.375);
    p.startStep(0.9); // only 1 - 0.375 is left
    p.setTotal(1);
    p.advance();
    // The requested 0.9 is cut to the remaining 0.625, so the total ends at 1 instead of 1.275.
    EXPECT_DOUBLE_EQ(p.fraction(), 1.0);

    Progress off;
    off.setDisabled(true);
    off.pushRange();
    // A disabled object ignores the push, so the depth does not change.
    EXPECT_EQ(off.depth(), 0);
}

TEST(GaussianBlurTest, BadInputTouchesNothing)
{
    const int w = 20, h = 10;
    const std::vector<float> src = Reference::randomValues(std::size_t(w) * h * 2, 6);
    const std::uint8_t on[2] = {1, 1};
    BlurWorkspace ws;
    const std::vector<float> untouched(src.size(), -2.0f);
    const struct
    {
        // Only a stride shorter than the row warns, as 19 or 5 against a width of 20. Empty or
        // negative sizes return silently. The buffers themselves keep their full size throughout.
        int w, h, channels, srcStride, dstStride;
        bool warns;
    } cases[] = {{0, h, 2, w, w, false},  {w, 0, 2, w, w, false},    {w, h, 0, w, w, false},
                 {-3, h, 2, w, w, false}, {w, h, 2, w - 1, w, true}, {w, h, 2, w, 5, true}};
    QStringList messages;
    s_messages = &messages;
    const QtMessageHandler old = qInstallMessageHandler(collect);
    for (const auto &c : cases) {
        messages.clear();
        std::vector<float> dst = untouched;
        gaussianBlurFloat(src.data(), c.srcStride, dst.data(), c.dstStride, c.channels, on, 2.0f,
                          2.0f, nullptr, ws, BlurRect {0, 0, w, h}, c.w, c.h, nullptr, false, -1);
        EXPECT_EQ(dst, untouched) << c.w << " " << c.h << " " << c.channels;
        EXPECT_EQ(!messages.isEmpty(), c.warns);
    }
    // The old handler goes back before the pointer is cleared and the local list ends. The loop
    // uses EXPECT, not ASSERT, so a failed case cannot skip this.
    qInstallMessageHandler(old);
    s_messages = nullptr;
}

TEST(GaussianBlurTest, OutOfRangeWeightChannelMeansUnweighted)
{
    const int w = 33, h = 21;
    const std::vector<float> src = Reference::randomValues(std::size_t(w) * h * 2, 9);
    const std::uint8_t on[2] = {1, 1};
    auto run = [&](int weightChannel) {
        std::vector<float> dst(src.size());
        BlurWorkspace ws;
        gaussianBlurFloat(src.data(), w, dst.data(), w, 2, on, 1.5f, 2.5f, nullptr, ws,
                          BlurRect {0, 0, w, h}, w, h, nullptr, false, weightChannel);
        return dst;
    };
    const std::vector<float> unweighted = run(-1);
    EXPECT_EQ(run(2), unweighted);
    EXPECT_EQ(run(-5), unweighted);
    // Shows that a valid weight channel does change the result, without which the two equalities
    // above would prove little.
    EXPECT_NE(run(1), unweighted);
}
