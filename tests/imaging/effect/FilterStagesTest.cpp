#include "imaging/effect/FilterCoreDetail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kesto;
using namespace Kesto::FilterCoreDetail;

namespace {

struct DarkCase
{
    float d;
    bool inverting;
    float in;
    float out;
};

TEST(FilterStages, DarkLevelMap)
{
    const DarkCase cases[] = {
        // darkLevel 100: k = 0.5, everything at or below it goes to 0, the rest doubles.
        {1.0f, false, 0.0f, 0.0f},
        {1.0f, false, 0.25f, 0.0f},
        {1.0f, false, 0.5f, 0.0f},
        {1.0f, false, 0.75f, 0.5f},
        {1.0f, false, 1.0f, 1.0f},
        // Its inverting mirror: at or above 1 - k becomes 1, lower values double.
        {1.0f, true, 0.0f, 0.0f},
        {1.0f, true, 0.25f, 0.5f},
        {1.0f, true, 0.5f, 1.0f},
        {1.0f, true, 0.75f, 1.0f},
        {1.0f, true, 1.0f, 1.0f},
        // darkLevel 0 is the identity, either way.
        {0.0f, false, 0.3f, 0.3f},
        {0.0f, true, 0.7f, 0.7f},
        // darkLevel 40: k = 0.2, m = 0.8, s = 1.25.
        {0.4f, false, 0.2f, 0.0f},
        {0.4f, false, 0.6f, (0.6f - 0.2f) * (1.0f / 0.8f)},
        {0.4f, true, 0.4f, 0.4f * (1.0f / 0.8f)},
        {0.4f, true, 0.8f, 1.0f},
    };
    for (const DarkCase &c : cases) {
        float v = c.in;
        darkLevel(&v, 1, c.d, c.inverting);
        EXPECT_FLOAT_EQ(v, c.out) << "d " << c.d << " inverting " << c.inverting << " v " << c.in;
    }
}

TEST(FilterStages, EightBitRoundsHalfAwayFromZero)
{
    int exactHalves = 0;
    for (int k = 0; k < 255; ++k) {
        const float v = (float(k) + 0.5f) / 255.0f;
        if (v * 255.0f != float(k) + 0.5f)
            continue; // not an exact half level in float
        ++exactHalves;
        EXPECT_EQ(eightBit(v), k + 1) << k;
        EXPECT_EQ(eightBit(-v), -(k + 1)) << k;
    }
    EXPECT_GT(exactHalves, 20);
    EXPECT_EQ(eightBit(0.0f), 0);
    EXPECT_EQ(eightBit(1.0f), 255);
    EXPECT_EQ(eightBit(100.4f / 255.0f), 100);
    EXPECT_EQ(eightBit(std::numeric_limits<float>::quiet_NaN()), 0);

    // The stage clamps what a value outside [0, 1] would give, never wraps.
    const float values[] = {-0.2f, 0.0f, 0.5f, 1.0f, 1.3f, 1e30f};
    std::uint8_t bytes[6];
    toneAndBytes(values, bytes, 6, nullptr);
    const std::uint8_t expected[] = {0, 0, 128, 255, 255, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << i;
}

TEST(FilterStages, ToneTableIsReadByInterpolation)
{
    float table[257];
    for (int i = 0; i <= 256; ++i)
        table[i] = float(2 * i);
    EXPECT_FLOAT_EQ(toneMap(0.0f, table), 0.0f);
    EXPECT_FLOAT_EQ(toneMap(0.5f, table), 256.0f);
    EXPECT_FLOAT_EQ(toneMap(128.5f / 256.0f, table), 257.0f);
    EXPECT_FLOAT_EQ(toneMap(1.0f, table), 512.0f); // i = 256: the last entry
    EXPECT_FLOAT_EQ(toneMap(1.5f, table), 512.0f);
    EXPECT_FLOAT_EQ(toneMap(-0.01f, table), 0.0f); // i < 0: the first entry
    EXPECT_FLOAT_EQ(toneMap(std::numeric_limits<float>::quiet_NaN(), table), 0.0f);

    // With a table, the stage maps before rounding.
    const float values[] = {0.25f, 0.5f};
    float identity[257];
    for (int i = 0; i <= 256; ++i)
        identity[i] = 1.0f - float(i) * 0.00390625f;
    std::uint8_t bytes[2];
    toneAndBytes(values, bytes, 2, identity);
    EXPECT_EQ(bytes[0], 191); // 0.75 x 255 = 191.25
    EXPECT_EQ(bytes[1], 128); // 0.5 x 255 = 127.5, away from zero
}

struct ChunkCase
{
    int threads;
    int rows;
    std::vector<RowRange> ranges; // empty: one direct call
};

TEST(FilterStages, ColourChunkRule)
{
    const ChunkCase cases[] = {
        {8, 64, {{0, 8}, {8, 16}, {16, 24}, {24, 32}, {32, 40}, {40, 48}, {48, 56}, {56, 64}}},
        {8, 31, {}}, // a tile of height 31 is one direct call
        {1, 64, {}},
        {0, 64, {}},
        {3, 64, {{0, 22}, {22, 44}, {44, 66}}}, // the last range passes the tile
        {2, 32, {{0, 16}, {16, 32}}},
        {2, 33, {{0, 17}, {17, 34}}},
        {7, 40, {{0, 6}, {6, 12}, {12, 18}, {18, 24}, {24, 30}, {30, 36}, {36, 42}}},
    };
    for (const ChunkCase &c : cases)
        EXPECT_EQ(colourChunks(c.threads, c.rows), c.ranges)
            << c.threads << " threads, " << c.rows << " rows";
    // Many threads: one row each.
    const std::vector<RowRange> single = colourChunks(64, 64);
    ASSERT_EQ(single.size(), 64u);
    EXPECT_EQ(single.back(), (RowRange {63, 64}));
}

TEST(FilterStages, DerivedValuesAndThresholds)
{
    FilterParams p;
    DerivedValues v = deriveValues(p, 1920, 1080);
    const float diag = std::sqrt(float(1920 * 1920 + 1080 * 1080));
    EXPECT_FLOAT_EQ(v.diag, diag);
    EXPECT_FLOAT_EQ(v.r1, 6.0f / 100.0f * diag / 300.0f); // float, never int, division
    EXPECT_FLOAT_EQ(v.a1, 2.5f);
    EXPECT_FLOAT_EQ(v.s1, 2.0f);
    EXPECT_FLOAT_EQ(v.r2, 20.0f / 100.0f * diag / 300.0f);
    EXPECT_FLOAT_EQ(v.g1, 5.0f / 100.0f * diag / 10.0f);
    EXPECT_FLOAT_EQ(v.g2, 3.0f / 100.0f * diag / 10.0f);
    EXPECT_FLOAT_EQ(v.f1, 0.5f);
    EXPECT_FLOAT_EQ(v.f2, 0.75f);
    EXPECT_FLOAT_EQ(v.d1, 0.15f);
    EXPECT_FLOAT_EQ(v.d2, 0.1f);
    EXPECT_TRUE(v.sharpen1 && v.sharpen2);
    EXPECT_FALSE(v.tone || v.colorize || v.saturation || v.hueShift || v.deform || v.grain);

    // A huge frame: the sum of squares must not wrap.
    v = deriveValues(p, 40000, 30000);
    EXPECT_FLOAT_EQ(v.diag, 50000.0f);

    // 10 x 10: sharpen 1 runs for its colour boost alone; sharpen 2's radius is too small.
    v = deriveValues(p, 10, 10);
    EXPECT_TRUE(v.sharpen1);
    EXPECT_LT(v.r1, 0.1f);
    EXPECT_FALSE(v.sharpen2);

    FilterParams q;
    q.sharpAmount = 0; // no sharpen 1, whatever the radius and the boost
    q.sharpSigma = 100;
    q.sharpSaturation = 100;
    EXPECT_FALSE(deriveValues(q, 1920, 1080).sharpen1);
    q = FilterParams();
    q.sharpSaturation = 0;
    q.sharpSigma = 1;
    EXPECT_FALSE(deriveValues(q, 10, 10).sharpen1); // r1 < 0.1 and no boost
    EXPECT_TRUE(deriveValues(q, 4000, 3000).sharpen1); // r1 = 0.166
    q = FilterParams();
    q.addSharpAmount = 0;
    EXPECT_FALSE(deriveValues(q, 1920, 1080).sharpen2);

    q = FilterParams();
    q.colorize = true;
    q.saturation = -1;
    q.hueShiftDark = 3;
    q.deformRefraction = 1;
    q.noiseAmount = 1;
    q.contrast = 1;
    v = deriveValues(q, 100, 100);
    EXPECT_TRUE(v.tone && v.colorize && v.saturation && v.hueShift && v.deform && v.grain);
    q.colorizeAmount = 0; // only an unclamped record has it; colorize must not run then
    EXPECT_FALSE(deriveValues(q, 100, 100).colorize);
}

} // namespace
