#include "imaging/effect/Deform.h"
#include "DeformTestSupport.h"
#include "LogCapture.h"
#include "reference/ReferenceDeform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

using namespace Kesto;
using Kesto::Reference::Planes;

namespace {

Planes makePlanes(int w, int h, int (*value)(int c, int x, int y))
{
    Planes p;
    for (int c = 0; c < 3; ++c) {
        p[c].resize(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p[c][y * w + x] = std::uint8_t(value(c, x, y));
    }
    return p;
}

// Deforms a copy of src through the effect's code; the frame is returned unchanged when the
// step is skipped.
Planes deformed(const Planes &src, int w, int h, int refraction, int wavelen, int seed,
                bool *ran = nullptr)
{
    Planes dst = src;
    const std::uint8_t *in[3] = {src[0].data(), src[1].data(), src[2].data()};
    std::uint8_t *out[3] = {dst[0].data(), dst[1].data(), dst[2].data()};
    const bool r = deformBuffers(in, out, w, h, refraction, wavelen, seed);
    if (ran)
        *ran = r;
    return dst;
}

} // namespace

// Seed 0: the generator runs 2531011, 505908858, 3539360597; their bits 16..30 are 38,
// 7719, 21238, and mod 513 minus 256 they give the draws -218, -232, -51. Their length is
// sqrt(218^2 + 232^2 + 51^2) = sqrt(103949) = 322.41122809..., so gradient[0] is
// (-0.67615511, -0.71957792, -0.15818308).
TEST(GradientNoiseTest, FirstGradientOfSeedZeroFromTheFirstThreeDraws)
{
    GradientNoise noise;
    noise.init(0);
    EXPECT_NEAR(noise.gradient[0][0], -0.6761551118733845, 1e-6);
    EXPECT_NEAR(noise.gradient[0][1], -0.7195779172230514, 1e-6);
    EXPECT_NEAR(noise.gradient[0][2], -0.1581830766309294, 1e-6);
    EXPECT_EQ(noise.octaves, 1);
    EXPECT_EQ(noise.amplitudeFactor, 2.0f);
    EXPECT_EQ(noise.frequencyFactor, 2.0f);
}

// Any int is a seed: the generator takes it as 32-bit unsigned.
TEST(GradientNoiseTest, TablesOfAnySeedArePermutationsAndUnitGradients)
{
    for (int seed : {0, 1, -1, 12345, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(seed);
        GradientNoise noise;
        noise.init(seed);
        std::set<int> values(noise.perm, noise.perm + 256);
        EXPECT_EQ(values.size(), 256u);
        EXPECT_EQ(*values.begin(), 0);
        EXPECT_EQ(*values.rbegin(), 255);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(noise.perm[256 + i], noise.perm[i]) << i;
            const float *g = noise.gradient[i];
            const double len
                = std::sqrt(double(g[0]) * g[0] + double(g[1]) * g[1] + double(g[2]) * g[2]);
            // A draw of three zeros keeps a zero gradient; otherwise the vector is a unit one.
            if (len != 0.0) {
                ASSERT_NEAR(len, 1.0, 1e-6) << i;
            }
        }
    }
}

TEST(GradientNoiseTest, SeedsZeroAndOneGiveDifferentTables)
{
    GradientNoise a;
    GradientNoise b;
    a.init(0);
    b.init(1);
    EXPECT_FALSE(std::equal(a.perm, a.perm + 512, b.perm));
    EXPECT_NE(a.gradient[0][0], b.gradient[0][0]);
    EXPECT_NE(a.noise3(0.3f, 0.6f, 0.5f), b.noise3(0.3f, 0.6f, 0.5f));
}

TEST(GradientNoiseTest, ZeroAtLatticePointsAndContinuousAcrossCellBorders)
{
    GradientNoise noise;
    noise.init(42);
    for (float x : {0.0f, 1.0f, 7.0f, 255.0f, 256.0f, 300.0f})
        for (float y : {0.0f, 3.0f, 129.0f})
            for (float z : {0.0f, 1.0f, 2.0f})
                ASSERT_EQ(noise.noise3(x, y, z), 0.0f) << x << ' ' << y << ' ' << z;

    // Either side of a border the two cells agree; the gradient is bounded by sqrt(3) per
    // unit, so a step of 2e-3 changes the value by well under 1e-2.
    const float e = 1e-3f;
    for (float b : {1.0f, 2.0f, 5.0f, 255.0f, 256.0f}) {
        for (float t : {0.25f, 0.5f, 0.8f}) {
            EXPECT_NEAR(noise.noise3(b - e, t, 0.5f), noise.noise3(b + e, t, 0.5f), 1e-2f);
            EXPECT_NEAR(noise.noise3(t, b - e, 1.5f), noise.noise3(t, b + e, 1.5f), 1e-2f);
            EXPECT_NEAR(noise.noise3(t, 0.7f, b - e), noise.noise3(t, 0.7f, b + e), 1e-2f);
        }
    }
    // Not zero everywhere between lattice points.
    float largest = 0.0f;
    for (int i = 0; i < 100; ++i)
        largest = std::max(largest, std::fabs(noise.noise3(i * 0.37f, i * 0.21f, 0.5f)));
    EXPECT_GT(largest, 0.1f);
}

TEST(GradientNoiseTest, FractalSumsOctaves)
{
    GradientNoise noise;
    noise.init(9);
    for (float x : {0.1f, 1.7f, 33.3f})
        EXPECT_EQ(noise.fractal(x, 2.2f, 0.5f), noise.noise3(x, 2.2f, 0.5f));

    // Three octaves, factors 3 (amplitude) and 2 (frequency):
    // n(p) + n(2p) / 3 + n(4p) / 9.
    noise.setOctaves(3, 3.0f, 2.0f);
    const float x = 0.3f, y = 1.1f, z = 0.5f;
    const float expected = noise.noise3(x, y, z) + noise.noise3(2 * x, 2 * y, 2 * z) / 3.0f
        + noise.noise3(4 * x, 4 * y, 4 * z) / 9.0f;
    EXPECT_EQ(noise.fractal(x, y, z), expected);
}

TEST(DeformTest, FlatFrameStaysFlat)
{
    const int w = 70, h = 45;
    for (int value : {0, 1, 128, 255}) {
        Planes src = makePlanes(w, h, [](int, int, int) { return 0; });
        for (auto &p : src)
            std::fill(p.begin(), p.end(), std::uint8_t(value));
        for (int refraction : {1, 50, 100, 1000, -100}) {
            for (int seed : {0, 7, -1, INT_MAX}) {
                bool ran = false;
                const Planes out = deformed(src, w, h, refraction, 5, seed, &ran);
                ASSERT_TRUE(ran);
                ASSERT_EQ(out, src) << value << ' ' << refraction << ' ' << seed;
            }
        }
    }
}

TEST(DeformTest, SameSettingsGiveTheSameFrameAndSeedsDiffer)
{
    const int w = 150, h = 100;
    const Planes src = Testing::busyPlanes(w, h);
    const Planes a = deformed(src, w, h, 100, 10, 3);
    const Planes b = deformed(src, w, h, 100, 10, 3);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, src);
    EXPECT_NE(deformed(src, w, h, 100, 10, 4), a);
}

// At refraction 1 the largest displacement is D = 2 x wavelen x 0.01 x 0.25 x 0.9 =
// 2 x wavelen x 0.00225. On a ramp of slope 10 per column an interior pixel moves by at
// most D columns, so its value changes by at most D x 10 before rounding.
TEST(DeformTest, RefractionOneMovesInteriorPixelsByAtMostTheLargestDisplacement)
{
    const int w = 26, h = 20; // ramp 0..250
    const Planes ramp = makePlanes(w, h, [](int, int x, int) { return 10 * x; });
    for (int wavelen : {5, 15, 100}) {
        const float D = 2.0f * float(wavelen) * 0.00225f;
        const int bound = int(std::ceil(D * 10.0f));
        for (int seed : {0, 1, 99}) {
            const Planes out = deformed(ramp, w, h, 1, wavelen, seed);
            for (int y = 0; y < h - 2; ++y)
                for (int x = 0; x < w - 2; ++x)
                    ASSERT_LE(std::abs(out[0][y * w + x] - 10 * x), bound)
                        << wavelen << ' ' << seed << " at " << x << ',' << y;
        }
    }
}

// The sample position is reflected at Ws - 2, not clamped to the edge. At refraction 1 and
// wavelength 15, |dx| <= 0.0675: column W - 1 samples at 2 (W - 2) - (W - 1 + dx) =
// W - 3 - dx, column W - 2 at W - 2 -|dx|. On the ramp 10 x they read 10 (W - 3) and
// 10 (W - 2) within one level; a clamp to the edge would give 10 (W - 1) for the last
// column. The rows behave the same way on a vertical ramp.
TEST(DeformTest, LastColumnAndRowAreMirroredAtSizeMinusTwo)
{
    const int w = 24, h = 22;
    const Planes columns = makePlanes(w, h, [](int, int x, int) { return 10 * x; });
    const Planes rows = makePlanes(w, h, [](int, int, int y) { return 10 * y; });
    for (int seed : {0, 5, 1234}) {
        const Planes outX = deformed(columns, w, h, 1, 15, seed);
        const Planes outY = deformed(rows, w, h, 1, 15, seed);
        for (int i = 0; i < h; ++i) {
            EXPECT_NEAR(outX[1][i * w + w - 1], 10 * (w - 3), 1) << seed << " row " << i;
            EXPECT_NEAR(outX[1][i * w + w - 2], 10 * (w - 2), 1) << seed << " row " << i;
        }
        for (int i = 0; i < w; ++i) {
            EXPECT_NEAR(outY[2][(h - 1) * w + i], 10 * (h - 3), 1) << seed << " column " << i;
            EXPECT_NEAR(outY[2][(h - 2) * w + i], 10 * (h - 2), 1) << seed << " column " << i;
        }
    }
}

TEST(DeformTest, SkippedStepsLeaveTheFrameUnchanged)
{
    struct Case
    {
        int w, h, refraction, wavelen;
    };
    const Case cases[] = {
        {1, 1, 100, 10},  {1, 9, 100, 10},   {9, 1, 100, 10}, // below 2 x 2
        {20, 20, 0, 10}, // refraction 0: the step does not run
        {20, 20, 100, 0}, {20, 20, 100, -5}, {20, 20, 100, INT_MIN}, // no wavelength
    };
    for (const Case &c : cases) {
        const Planes src = Testing::busyPlanes(c.w, c.h);
        Testing::LogCapture log;
        bool ran = true;
        EXPECT_EQ(deformed(src, c.w, c.h, c.refraction, c.wavelen, 1, &ran), src);
        EXPECT_FALSE(ran);
        for (const auto &m : log.messages())
            EXPECT_NE(m.type, QtCriticalMsg) << m.text;
    }
}

TEST(DeformTest, TwoByTwoFrameIsDeformed)
{
    const Planes src = Testing::busyPlanes(2, 2);
    bool ran = false;
    const Planes out = deformed(src, 2, 2, 100, 5, 1, &ran);
    EXPECT_TRUE(ran);
    EXPECT_EQ(out, Reference::deform(src, 2, 2, 100, 5, 1));
}

// The wavelength scales with the smaller side over 1000 when that is above 1: 1080 / 1000
// in float is 1.08000004, and 15 x 1.08000004 rounds to the float 16.2000008, which
// prints as 16.200001.
TEST(DeformTest, LogsTheWavelengthAtCriticalLevel)
{
    struct Case
    {
        int w, h, wavelen;
        const char *text;
    };
    const Case cases[] = {
        {640, 480, 15, "makeDeform: wavelen = 15 (15.000000)\n"},
        {999, 2000, 15, "makeDeform: wavelen = 15 (15.000000)\n"},
        {1920, 1080, 15, "makeDeform: wavelen = 15 (16.200001)\n"},
        {1001, 1001, 10, "makeDeform: wavelen = 10 (10.010000)\n"},
    };
    for (const Case &c : cases) {
        const Planes src = makePlanes(c.w, c.h, [](int, int, int) { return 77; });
        Testing::LogCapture log;
        deformed(src, c.w, c.h, 1, c.wavelen, 0);
        const auto messages = log.messages();
        const auto found = std::find_if(messages.begin(), messages.end(),
                                        [](const auto &m) { return m.type == QtCriticalMsg; });
        ASSERT_NE(found, messages.end()) << c.w << 'x' << c.h;
        EXPECT_EQ(found->category, "default");
        EXPECT_EQ(found->text, c.text);
    }
}

TEST(DeformTest, MatchesTheReferenceAtAnyThreadCount)
{
    struct Case
    {
        int w, h, refraction, wavelen, seed;
    };
    const Case cases[] = {
        {130, 97, 100, 5, 0}, {64, 64, 250, 7, -1},          {200, 3, 100, 5, 11},
        {3, 150, 60, 5, 2},   {301, 170, 1000, 20, INT_MAX}, {90, 80, -100, 9, 4},
    };
    for (const Case &c : cases) {
        const Planes src = Testing::busyPlanes(c.w, c.h);
        const Planes expected = Reference::deform(src, c.w, c.h, c.refraction, c.wavelen, c.seed);
        for (int threads : {1, 8}) {
            const Testing::ThreadCountGuard guard(threads);
            ASSERT_EQ(deformed(src, c.w, c.h, c.refraction, c.wavelen, c.seed), expected)
                << c.w << 'x' << c.h << " threads " << threads;
        }
    }
}
