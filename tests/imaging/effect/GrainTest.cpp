#include "imaging/effect/Grain.h"
#include "imaging/effect/WorkArea.h"
#include "DeformTestSupport.h"
#include "reference/ReferenceGrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Kesto;
using Kesto::Reference::Planes;

namespace {

std::vector<float> field(int w, int h, int smooth, int angle)
{
    WorkArea area;
    EXPECT_TRUE(makeGrainField(area, w, h, smooth, angle));
    return std::vector<float>(area.bufferIn.begin(), area.bufferIn.begin() + std::size_t(w) * h);
}

Planes uniformPlanes(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return {std::vector<std::uint8_t>(std::size_t(w) * h, r),
            std::vector<std::uint8_t>(std::size_t(w) * h, g),
            std::vector<std::uint8_t>(std::size_t(w) * h, b)};
}

Planes grained(const Planes &src, int w, int h, int amount, int smooth, int angle)
{
    Planes out = src;
    std::uint8_t *rgb[3] = {out[0].data(), out[1].data(), out[2].data()};
    WorkArea area;
    EXPECT_TRUE(applyGrainBuffers(area, rgb, w, h, amount, smooth, angle));
    return out;
}

// Mean absolute difference between neighbours (dx, dy) apart, away from the borders.
double meanStep(const std::vector<float> &f, int w, int h, int dx, int dy)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            sum += std::fabs(f[(y + dy) * w + x + dx] - f[y * w + x]);
            ++n;
        }
    return sum / n;
}

} // namespace

TEST(GrainGeneratorTest, JumpAheadReachesTheStateOfThePlainLoop)
{
    std::uint32_t x = 0;
    std::uint64_t steps = 0;
    for (std::uint64_t n : {0ull, 1ull, 2ull, 3ull, 64ull, 1000ull, 123457ull, 5000000ull}) {
        for (; steps < n; ++steps)
            x = x * 214013u + 2531011u;
        ASSERT_EQ(grainStateAfter(n), x) << n;
    }
}

// From x = 0 the generator runs 2531011, 505908858, 3539360597, 159719620. Bits 15..31 with
// the lowest cleared are 76, 15438, 42476, 4874, so the values are 76 / 32767 - 1 =
// -0.9976806, -0.5288553, 0.2963042 and -0.8512528. An unsmoothed field is the sequence
// itself, row by row from (0, 0).
TEST(GrainFieldTest, UnsmoothedFieldIsTheGeneratorSequence)
{
    const std::vector<float> f = field(3, 2, 0, 0);
    EXPECT_NEAR(f[0], -0.9976805932798242, 1e-6);
    EXPECT_NEAR(f[1], -0.5288552507095554, 1e-6);
    EXPECT_NEAR(f[2], 0.29630420850245676, 1e-6);
    EXPECT_NEAR(f[3], -0.8512527848139897, 1e-6); // row 1 goes on with the sequence
    EXPECT_EQ(f, Reference::grainField(3, 2, 0, 0));
}

// With no smoothing the angle has no effect, and a negative smoothing takes the same
// branch instead of leaving the buffer as it was.
TEST(GrainFieldTest, UnsmoothedFieldIgnoresTheAngle)
{
    const std::vector<float> plain = field(33, 17, 0, 0);
    for (int angle : {90, 225, -720})
        EXPECT_EQ(field(33, 17, 0, angle), plain) << angle;
    for (int smooth : {-1, -100, std::numeric_limits<int>::min()})
        EXPECT_EQ(field(33, 17, smooth, 45), plain) << smooth;
}

TEST(GrainFieldTest, SmoothedFieldIsNormalisedToOne)
{
    for (int angle : {0, 90, 135, 225, -90, 720, -720}) {
        for (int smooth : {1, 30, 100}) {
            const std::vector<float> f = field(61, 47, smooth, angle);
            float largest = 0.0f;
            for (float v : f) {
                ASSERT_TRUE(std::isfinite(v));
                largest = std::max(largest, std::fabs(v));
            }
            EXPECT_NEAR(largest, 1.0f, 1e-6f) << angle << ' ' << smooth;
        }
    }
}

TEST(GrainFieldTest, AllZeroFieldStaysZero)
{
    std::vector<float> zeros(100, 0.0f);
    normaliseGrain(zeros.data(), zeros.size());
    for (float v : zeros)
        EXPECT_EQ(v, 0.0f);
}

// Rows of the square are blurred, so the streaks run along the square's rows; the turn
// lays them along (cos a, sin a) of the frame. Angles 90 apart turn them by 90 degrees.
TEST(GrainFieldTest, StreaksFollowTheAngle)
{
    struct Case
    {
        int angle;
        int alongX, alongY; // a step along the streaks
    };
    const Case cases[] = {
        {0, 1, 0},   {90, 0, 1},  {45, 1, 1},  {135, -1, 1},
        {180, 1, 0}, {225, 1, 1}, {-90, 0, 1}, {270, 0, 1},
    };
    const int w = 90, h = 80;
    for (const Case &c : cases) {
        const std::vector<float> f = field(w, h, 50, c.angle);
        const double along = meanStep(f, w, h, c.alongX, c.alongY);
        const double across = meanStep(f, w, h, -c.alongY, c.alongX);
        EXPECT_LT(along * 4.0, across) << "angle " << c.angle;
    }
}

TEST(GrainFieldTest, MatchesTheReferenceAtAnyThreadCount)
{
    struct Case
    {
        int w, h, smooth, angle;
    };
    const Case cases[] = {
        {10, 10, 40, 225},  {10, 10, 0, 0},    {64, 37, 100, 135},
        {129, 65, 5, -720}, {200, 150, 0, 30}, {75, 120, 70, 17},
    };
    for (const Case &c : cases) {
        const std::vector<float> expected = Reference::grainField(c.w, c.h, c.smooth, c.angle);
        for (int threads : {1, 8}) {
            const Testing::ThreadCountGuard guard(threads);
            ASSERT_EQ(field(c.w, c.h, c.smooth, c.angle), expected)
                << c.w << 'x' << c.h << ' ' << c.smooth << ' ' << c.angle << " threads " << threads;
        }
    }
}

// On a 2378 x 2378 frame the square side is 3364 (m = 3363); at stored angle 225 the turn
// reaches u = m exactly at pixel (0, 0), at 135 v = m. The neighbour beyond m must not be
// read (the square is allocated to its exact size, so an address sanitizer build sees any
// read past it) and the field stays finite.
TEST(GrainFieldTest, TurnStaysInsideTheSquareAtItsEdges)
{
    struct Case
    {
        int w, h;
        std::vector<int> angles;
    };
    const Case cases[] = {
        {2378, 2378, {225, 135}},
        {10, 10, {225, 135, 45, -45, 315, 0, 90, 180, 270}},
        {834, 822, {225, 135, 45, -45, 315, 0, 90, 180, 270}},
    };
    for (const Case &c : cases) {
        const int side = int(squareSide(c.w, c.h));
        std::vector<float> square(std::size_t(side) * side);
        for (std::size_t i = 0; i < square.size(); ++i)
            square[i] = float(i % 1013) / 1013.0f;
        std::vector<float> out(std::size_t(c.w) * c.h);
        for (int angle : c.angles) {
            turnGrain(square.data(), side, out.data(), c.w, c.h, angle);
            for (float v : out)
                ASSERT_TRUE(std::isfinite(v)) << c.w << ' ' << angle;
        }
    }
    // The premise: at (0, 0) of 2378 x 2378 and angle 225 the position is exactly m.
    const float theta = float(225 * 0.017453292519943295);
    const float u
        = (0.0f - 1189.0f) * std::cos(theta) + 3363.0f * 0.5f + (0.0f - 1189.0f) * std::sin(theta);
    EXPECT_EQ(u, 3363.0f);
}

TEST(GrainApplyTest, BlackAndWhiteAreUnchangedAndGreyStaysGrey)
{
    const int w = 40, h = 30;
    for (int amount : {1, 50, 100, -100, 1000}) {
        for (int smooth : {0, 60}) {
            for (std::uint8_t v : {0, 255}) {
                const Planes src = uniformPlanes(w, h, v, v, v);
                EXPECT_EQ(grained(src, w, h, amount, smooth, 30), src) << int(v) << ' ' << amount;
            }
            for (std::uint8_t v : {40, 128, 200}) {
                const Planes out = grained(uniformPlanes(w, h, v, v, v), w, h, amount, smooth, 30);
                EXPECT_EQ(out[0], out[1]) << int(v) << ' ' << amount;
                EXPECT_EQ(out[0], out[2]) << int(v) << ' ' << amount;
            }
        }
    }
}

// Mid-grey 128 has Y = 0.50196; the weight 10 Y^3 (1 - Y)^2 is then at most 0.3125, so at
// amount 100 with |field| <= 1 a pixel moves by at most 0.3125 x 255 = 80 levels (and
// does move somewhere).
TEST(GrainApplyTest, MidGreyMovesByAtMostEightyLevels)
{
    const int w = 64, h = 64;
    for (int smooth : {0, 25}) {
        const Planes out = grained(uniformPlanes(w, h, 128, 128, 128), w, h, 100, smooth, 0);
        int largest = 0;
        for (std::uint8_t v : out[0])
            largest = std::max(largest, std::abs(int(v) - 128));
        EXPECT_LE(largest, 80);
        EXPECT_GE(largest, 60);
    }
}

TEST(GrainApplyTest, MatchesTheReferenceAtAnyThreadCountAndRepeats)
{
    struct Case
    {
        int w, h, amount, smooth, angle;
    };
    const Case cases[] = {
        {50, 40, 100, 0, 0},     {77, 33, -100, 0, 90},    {64, 64, 35, 80, 225},
        {100, 71, 1000, 10, 45}, {10, 10, -3000, 40, -90},
    };
    for (const Case &c : cases) {
        const Planes src = Testing::busyPlanes(c.w, c.h);
        const Planes expected = Reference::applyGrain(
            src, Reference::grainField(c.w, c.h, c.smooth, c.angle), c.amount);
        for (int threads : {1, 8, 8}) {
            const Testing::ThreadCountGuard guard(threads);
            ASSERT_EQ(grained(src, c.w, c.h, c.amount, c.smooth, c.angle), expected)
                << c.w << 'x' << c.h << " threads " << threads;
        }
    }
}
