#include "imaging/effect/ColorSteps.h"

#include <QColor>
#include <QList>
#include <QtConcurrent/QtConcurrentFilter>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using namespace Kesto;

// ---------------------------------------------------------------------------------------
// Tone table
// ---------------------------------------------------------------------------------------

// b = brightness / 100, c = contrast / 100, gamma = 2c + 1 (c >= 0) or 1 / (1 - 2c),
// x = i / 256, pivot 0.5:
//   contrast: y = 0.5 (2x)^gamma for x <= 0.5, else 1 - 0.5 (2 (1 - x))^gamma;
//   brightness: y + sqrt(y) b (1 - y) for b >= 0, else y + sqrt(1 - y) b y.
TEST(ToneCurveTest, Table)
{
    const struct
    {
        int brightness, contrast, index;
        float expected;
    } cases[] = {
        {0, 100, 64, 0.0625f}, // 0.5 * 0.5^3
        {0, 100, 128, 0.5f},
        {0, 100, 192, 0.9375f}, // 1 - 0.5 * 0.5^3
        {0, 100, 256, 1.0f},
        {0, 100, 0, 0.0f},
        {100, 0, 64, 0.625f}, // 0.25 + 0.5 * 1 * 0.75
        {100, 0, 128, 0.8535534f}, // 0.5 + sqrt(0.5) * 0.5
        {100, 0, 256, 1.0f},
        // Negative contrast -100: gamma 1/3, 0.5 * 0.5^(1/3) = 0.3968503.
        {0, -100, 64, 0.3968503f},
        {0, -100, 192, 0.6031497f},
        {0, -100, 128, 0.5f},
        // -50: gamma 1/2; x = 0.25: 0.5 sqrt(0.5); x = 0.875: 1 - 0.5 sqrt(0.25) = 0.75.
        {0, -50, 64, 0.35355339f},
        {0, -50, 224, 0.75f},
        // Negative brightness -100: y = x (1 - sqrt(1 - x)); x = 0.75: 0.375,
        // x = 0.25: 0.25 (1 - 0.8660254) = 0.0334936.
        {-100, 0, 192, 0.375f},
        {-100, 0, 64, 0.03349365f},
        {-100, 0, 256, 1.0f},
        // Mixed 50 / 50: gamma 2, b 0.5. x = 0.25: 0.125 + sqrt(0.125) 0.5 0.875 = 0.2796804;
        // x = 0.75: 0.875 + sqrt(0.875) 0.5 0.125 = 0.9334634.
        {50, 50, 64, 0.2796804f},
        {50, 50, 192, 0.9334634f},
        // Mixed -50 / 100: x = 0.75 gives 0.9375, then 0.9375 - sqrt(0.0625) 0.5 0.9375.
        {-50, 100, 192, 0.8203125f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "brightness " << c.brightness << " contrast "
                                        << c.contrast << " index " << c.index);
        ToneRecord tone {c.brightness, c.contrast, {}};
        buildToneCurve(tone, 0.5f);
        ASSERT_EQ(tone.table.size(), 257u);
        EXPECT_NEAR(tone.table[std::size_t(c.index)], c.expected, 1e-6f);
    }

    ToneRecord identity;
    identity.table.assign(3, 7.0f); // replaced, not appended to
    buildToneCurve(identity, 0.5f);
    ASSERT_EQ(identity.table.size(), 257u);
    for (int i = 0; i <= 256; ++i)
        EXPECT_EQ(identity.table[std::size_t(i)], float(i) / 256.0f) << i;
}

TEST(ToneCurveTest, OutOfRangeSettingsStayInUnitRange)
{
    const int values[] = {-100000, -300, -101, 101, 250, 100000,
                          std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (int b : values)
        for (int c : values) {
            std::vector<float> table;
            buildToneCurve(b, c, 0.5f, table);
            ASSERT_EQ(table.size(), 257u);
            for (float v : table) {
                ASSERT_TRUE(std::isfinite(v)) << b << " " << c;
                ASSERT_GE(v, 0.0f);
                ASSERT_LE(v, 1.0f);
            }
        }
}

// ---------------------------------------------------------------------------------------
// HSL
// ---------------------------------------------------------------------------------------

// L = 10 (mn + mx) / 51; S = 100 d / (mn + mx) below L 50, else 100 d / (510 - mn - mx);
// hue from the offset differences of the maximum's channel.
TEST(HslTest, RgbToHsl)
{
    const struct
    {
        float r, g, b, h, s, l;
    } cases[] = {
        {255, 0, 0, 0, 100, 50},
        {0, 255, 0, 120, 100, 50},
        {0, 0, 255, 240, 100, 50},
        {128, 128, 128, 0, 0, 50.19608f},
        {0, 0, 0, 0, 0, 0},
        {255, 255, 255, 0, 0, 100},
        // Red and green tie at the maximum: the green formula, 120 + 180 - 240 = 60;
        // S = 100 * 100 / (510 - 300).
        {200, 200, 100, 60, 47.619048f, 58.823529f},
        // Blue ties with red: the blue formula wins, 240 + 240 - 180 = 300.
        {150, 50, 150, 300, 50, 39.215686f},
        // Blue ties with green: 180 + 240 - 240 = 180.
        {50, 150, 150, 180, 50, 39.215686f},
        // Red maximum, blue minimum: bc - gc = 240 - 220 = 20; S = 100 * 150 / 250.
        {200, 100, 50, 20, 60, 49.019608f},
        // Red maximum, green minimum: 220 - 240 = -20, wrapped to 340.
        {200, 50, 100, 340, 60, 49.019608f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        float h, s, l;
        rgbToHsl(c.r, c.g, c.b, h, s, l);
        EXPECT_NEAR(h, c.h, 1e-4f);
        EXPECT_NEAR(s, c.s, 1e-4f);
        EXPECT_NEAR(l, c.l, 1e-4f);
    }
}

TEST(HslTest, HslToRgb)
{
    const struct
    {
        float h, s, l, r, g, b;
    } cases[] = {
        {0, 100, 50, 255, 0, 0},
        {120, 100, 50, 0, 255, 0},
        {240, 100, 50, 0, 0, 255},
        {360, 100, 50, 255, 0, 0},
        {180, 100, 50, 0, 255, 255},
        // S = 0: every channel L * 2.55.
        {77, 0, 40, 102, 102, 102},
        {0, 0, 100, 255, 255, 255},
        // H 80, S 60, L 49.0196: m2 = 160 L = 7843.14, m1 = 200 L - m2 = 1960.78;
        // R = v(200) = m1 + (m2 - m1) (4 - 200/60) = 5882.35 -> 150, G = m2 -> 200,
        // B = v(320) = m1 -> 50.
        {80, 60, 49.019608f, 150, 200, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.l);
        float r, g, b;
        hslToRgb(c.h, c.s, c.l, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-3f);
        EXPECT_NEAR(g, c.g, 1e-3f);
        EXPECT_NEAR(b, c.b, 1e-3f);
    }
}

TEST(HslTest, EightBitGridRoundTrips)
{
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15) {
                float h, s, l, r2, g2, b2;
                rgbToHsl(float(r), float(g), float(b), h, s, l);
                hslToRgb(h, s, l, r2, g2, b2);
                ASSERT_NEAR(r2, float(r), 1e-3f) << r << "," << g << "," << b;
                ASSERT_NEAR(g2, float(g), 1e-3f) << r << "," << g << "," << b;
                ASSERT_NEAR(b2, float(b), 1e-3f) << r << "," << g << "," << b;
            }
}

TEST(HslTest, OutOfRangeValuesGiveFiniteResults)
{
    const float values[] = {-1e6f, -300.0f, -10.0f, 0.0f, 50.0f, 255.0f, 300.0f, 1e6f};
    for (float a : values)
        for (float b : values)
            for (float c : values) {
                float h, s, l;
                rgbToHsl(a, b, c, h, s, l);
                ASSERT_TRUE(std::isfinite(h) && std::isfinite(s) && std::isfinite(l))
                    << a << "," << b << "," << c;
                float r, g, bl;
                hslToRgb(a, b, c, r, g, bl);
                ASSERT_TRUE(std::isfinite(r) && std::isfinite(g) && std::isfinite(bl))
                    << a << "," << b << "," << c;
            }
}

// ---------------------------------------------------------------------------------------
// HSI, colorize and saturation
// ---------------------------------------------------------------------------------------

TEST(HsiTest, ColorizeTargetAndGamut)
{
    const float pi = 3.14159265f;
    const struct
    {
        float r, g, b, hue, saturation, intensity, q;
    } cases[] = {
        {1, 0, 0, 0, 1, 1.0f / 3, 2}, // f(0) = 1 / cos(pi/3) = 2
        {0, 1, 1, pi, 1, 2.0f / 3, 0.5f}, // t = -1; sector 1 with h = pi/3: ratio 0.5
        {0, 0, 1, 4 * pi / 3, 1, 1.0f / 3, 2}, // b > g: 2 pi - 2 pi / 3
        // Orange: D = 3, t = 1.5 / sqrt(3) = cos(pi/6); ratio cos(pi/6) / cos(pi/6) = 1.
        {1, 0.5f, 0, pi / 6, 1, 0.5f, 1},
        // Mixed: I = 0.566667, S = 1 - 0.3 / I = 0.470588; D = 2 (0.36 + 0.16 + 0.04) = 1.12,
        // t = 1.0 / 1.058301 = 0.944911, theta = 0.333473, b > g: 2 pi - theta = 5.949712;
        // sector 2, h = 1.761017: ratio = cos(h) / cos(pi/3 - h) = -0.25, q = 1.25.
        {0.9f, 0.3f, 0.5f, 5.949712f, 0.4705882f, 0.5666667f, 1.25f},
        {0.5f, 0.5f, 0.5f, -2, 0, 0.5f, -1},
        {0, 0, 0, -2, 1, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        const ColorizeTarget t = colorizeTarget(c.r, c.g, c.b);
        EXPECT_NEAR(t.hue, c.hue, 1e-5f);
        EXPECT_NEAR(t.saturation, c.saturation, 1e-6f);
        EXPECT_NEAR(t.intensity, c.intensity, 1e-6f);
        if (c.q > 0) {
            EXPECT_NEAR(gamutFactor(t.hue), c.q, 1e-4f);
        }
    }
    // QColor's components are the 8-bit values / 255.
    const ColorizeTarget fromColor = colorizeTarget(QColor(255, 128, 0));
    const ColorizeTarget fromFloats = colorizeTarget(1.0f, 128.0f / 255.0f, 0.0f);
    EXPECT_FLOAT_EQ(fromColor.hue, fromFloats.hue);
    EXPECT_FLOAT_EQ(fromColor.intensity, fromFloats.intensity);
}

TEST(HsiTest, SectorRuleKeepsIntensityAndHitsGamutLimit)
{
    // At S = (1/I - 1) / q the largest component is exactly 1, in every sector.
    for (float hue = 0.05f; hue < 6.28f; hue += 0.37f) {
        const float q = gamutFactor(hue);
        for (float I : {0.4f, 0.6f, 0.9f}) {
            const float s = (1.0f / I - 1.0f) / q;
            if (s > 1.0f)
                continue;
            float r, g, b;
            hsiToRgb(hue, s, I, r, g, b);
            EXPECT_NEAR((r + g + b) / 3.0f, I, 1e-5f) << hue << " " << I;
            EXPECT_NEAR(std::max(std::max(r, g), b), 1.0f, 1e-5f) << hue << " " << I;
            EXPECT_GE(std::min(std::min(r, g), b), -1e-5f) << hue << " " << I;
        }
    }
}

namespace {

constexpr std::uint8_t kSentinel = 77;

// The data of one 64 x 64 tile of channels 2, 3, 4 and 13, row stride 64, with a small
// picture in the top-left corner and the sentinel everywhere else.
struct TileFixture
{
    std::array<std::uint8_t, 4096> red, green, blue, alpha;

    TileFixture()
    {
        red.fill(kSentinel);
        green.fill(kSentinel);
        blue.fill(kSentinel);
        alpha.fill(255);
    }
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
    {
        const int i = y * 64 + x;
        red[std::size_t(i)] = r;
        green[std::size_t(i)] = g;
        blue[std::size_t(i)] = b;
        alpha[std::size_t(i)] = a;
    }
    std::array<int, 3> at(int x, int y) const
    {
        const std::size_t i = std::size_t(y * 64 + x);
        return {red[i], green[i], blue[i]};
    }
    template <typename Context>
    void fill(Context &c, int width, int height, bool hasAlpha)
    {
        c.hasAlpha = hasAlpha;
        c.left = 128;
        c.top = 64;
        c.right = 128 + width;
        c.bottom = 64 + height;
        c.red = red.data();
        c.green = green.data();
        c.blue = blue.data();
        c.alpha = hasAlpha ? alpha.data() : nullptr;
    }
    bool operator==(const TileFixture &o) const
    {
        return red == o.red && green == o.green && blue == o.blue;
    }
};

std::array<int, 3> colorizeOne(const ColorizeTarget &target, int amount, std::array<int, 3> px)
{
    TileFixture t;
    t.set(0, 0, std::uint8_t(px[0]), std::uint8_t(px[1]), std::uint8_t(px[2]));
    ColorizeContext c;
    t.fill(c, 1, 1, false);
    c.amount = amount;
    c.targetHue = target.hue;
    c.targetSaturation = target.saturation;
    c.targetIntensity = target.intensity;
    EXPECT_TRUE(colorizeTask({&c, 0, 1}));
    return t.at(0, 0);
}

std::array<int, 3> saturateOne(int saturation, std::array<int, 3> px)
{
    TileFixture t;
    t.set(0, 0, std::uint8_t(px[0]), std::uint8_t(px[1]), std::uint8_t(px[2]));
    SaturateContext c;
    t.fill(c, 1, 1, false);
    c.saturation = saturation;
    EXPECT_TRUE(saturateTask({&c, 0, 1}));
    return t.at(0, 0);
}

} // namespace

// Each row: the pixel keeps its intensity I = (r + g + b) / 765 and takes the target's hue
// with S' = min(1, (1/I - 1) / q, target S), mixed by the amount a:
// ((1 - a) old + a new) * 255, rounded half away from zero.
TEST(ColorizeTest, HandDerivedPixels)
{
    const ColorizeTarget red = colorizeTarget(1, 0, 0); // hue 0, S 1, q 2
    const ColorizeTarget cyan = colorizeTarget(0, 1, 1); // hue pi, S 1, q 0.5
    const ColorizeTarget orange = colorizeTarget(1, 0.5f, 0); // hue pi/6, S 1, q 1
    const ColorizeTarget grey = colorizeTarget(0.3f, 0.3f, 0.3f);
    const struct
    {
        const char *what;
        ColorizeTarget target;
        int amount;
        std::array<int, 3> in, out;
    } cases[] = {
        // I = 350/765: every channel 0.6 old + 0.4 * 116.667.
        {"grey target", grey, 40, {200, 100, 50}, {167, 107, 77}},
        {"grey target full", grey, 100, {200, 100, 50}, {117, 117, 117}},
        // I = 180/765 < 1/3: S' = 1, r = 3I -> 180, g = b = 0.
        {"red, dark", red, 100, {30, 60, 90}, {180, 0, 0}},
        // I = 271/765: S' = (1/I - 1)/2, r = 1, g = b = (3I - 1)/2 -> 8; mixed 0.4 / 0.6:
        // 24.4 + 153 = 177.4, 36 + 4.8 = 40.8, 48 + 4.8 = 52.8.
        {"red, mixed", red, 60, {61, 90, 120}, {177, 41, 53}},
        // I = 350/765, S' = 1 (limit 2.37): sector 1 at h = pi/3, f = 0.5: r = 0,
        // g = b = 1.5 I -> 175; mixed 0.8 / 0.2: 160, 80 + 35, 40 + 35.
        {"cyan", cyan, 20, {200, 100, 50}, {160, 115, 75}},
        // I = 720/765, limit (1/I - 1)/0.5 = 0.125: r = 0.875 I -> 210, g = b = 1.0625 I -> 255.
        {"cyan, bright", cyan, 100, {250, 240, 230}, {210, 255, 255}},
        // I = 271/765, S' = 1, f = 1: b = 0, r = 2I -> 180.667, g = I -> 90.333.
        {"orange", orange, 100, {61, 90, 120}, {181, 90, 0}},
        // I = 720/765, S' = 1/I - 1 = 0.0625: b = 0.9375 I -> 225, r = 1.0625 I -> 255,
        // g = 3I - r - b -> 240.
        {"orange, bright", orange, 100, {250, 240, 230}, {255, 240, 225}},
        {"black stays black", red, 100, {0, 0, 0}, {0, 0, 0}},
        {"black, grey target", grey, 100, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(colorizeOne(c.target, c.amount, c.in), c.out);
    }
}

// s = saturation / 100, k = 1 + 0.5 s (s + 3); S' = min(Smax, S k), new colour in HSI.
TEST(SaturateTest, HandDerivedPixels)
{
    const struct
    {
        const char *what;
        int saturation;
        std::array<int, 3> in, out;
    } cases[] = {
        // k = 0: the intensity grey, 350/765 * 255 = 116.667.
        {"-100 gives intensity grey", -100, {200, 100, 50}, {117, 117, 117}},
        {"-100, another pixel", -100, {10, 20, 90}, {40, 40, 40}},
        // (150, 100, 100): I = 350/765, S = 1/7, hue 0 (q 2), Smax = 0.592857.
        // +50: k = 1.875, S' = 0.267857: b = I (1 - S') -> 85.417, r = I (1 + 2 S') -> 179.167.
        {"+50", 50, {150, 100, 100}, {179, 85, 85}},
        // -50: k = 0.375, S' = 0.053571: b -> 110.417, r -> 129.167.
        {"-50", -50, {150, 100, 100}, {129, 110, 110}},
        // Pixels with a zero channel have S = 1 >= Smax: already at the gamut limit.
        {"+100 at the limit", 100, {255, 0, 0}, {255, 0, 0}},
        {"+100 at the limit, yellow-green", 100, {0, 200, 60}, {0, 200, 60}},
        {"grey skipped at +100", 100, {90, 90, 90}, {90, 90, 90}},
        {"grey skipped at -100", -100, {90, 90, 90}, {90, 90, 90}},
        {"black skipped", 100, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(saturateOne(c.saturation, c.in), c.out);
    }
}

TEST(ColourTaskTest, AlphaZeroAndGreyPixelsAreSkipped)
{
    TileFixture t;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            t.set(x, y, std::uint8_t(30 * x), std::uint8_t(20 * y + 5), 100,
                  (x + y) % 3 == 0 ? 0 : 200);
    const TileFixture before = t;

    ColorizeContext cc;
    t.fill(cc, 8, 8, true);
    cc.amount = 100;
    const ColorizeTarget red = colorizeTarget(1, 0, 0);
    cc.targetHue = red.hue;
    cc.targetSaturation = red.saturation;
    colorizeTask({&cc, 0, 8});
    SaturateContext sc;
    t.fill(sc, 8, 8, true);
    sc.saturation = -100;
    saturateTask({&sc, 0, 8});

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            if ((x + y) % 3 == 0)
                EXPECT_EQ(t.at(x, y), before.at(x, y)) << x << "," << y;
            else
                EXPECT_NE(t.at(x, y), before.at(x, y)) << x << "," << y;
        }
    // Outside the 8 x 8 tile rectangle nothing is touched.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x >= 8 || y >= 8) {
                ASSERT_EQ(t.at(x, y), (std::array<int, 3> {kSentinel, kSentinel, kSentinel}));
            }
}

namespace {

// A tile of random pixels, some grey and some transparent.
TileFixture randomTile(int width, int height, unsigned seed)
{
    TileFixture t;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto r = std::uint8_t(d(rng));
            const bool grey = d(rng) < 20;
            t.set(x, y, r, grey ? r : std::uint8_t(d(rng)), grey ? r : std::uint8_t(d(rng)),
                  d(rng) < 30 ? 0 : 255);
        }
    return t;
}

template <typename Context, typename Task, typename Body>
void runSplit(Context &c, int rows, int chunk, Body body, bool onPool)
{
    QList<Task> tasks;
    for (int first = 0; first < rows; first += chunk)
        tasks.append({&c, first, first + chunk});
    if (onPool)
        QtConcurrent::blockingFilter(tasks, body);
    else
        for (const Task &t : tasks)
            body(t);
}

} // namespace

// One direct call and any split into row tasks (the last reaching past the tile) give the
// same bytes, on a full tile and on an edge tile whose rows below its height stay untouched.
TEST(ColourTaskTest, SplittingIntoRowTasksChangesNothing)
{
    const ColorizeTarget target = colorizeTarget(0.2f, 0.7f, 0.4f);
    for (const auto &[width, height] : {std::pair<int, int> {64, 64}, {64, 31}, {17, 40}}) {
        for (int chunk : {1, 5, 11, 16, 32, 63}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height << " chunk " << chunk);
            for (bool onPool : {false, true}) {
                TileFixture direct = randomTile(width, height, 7);
                TileFixture split = direct;

                ColorizeContext cd, cs;
                direct.fill(cd, width, height, true);
                split.fill(cs, width, height, true);
                for (ColorizeContext *c : {&cd, &cs}) {
                    c->amount = 70;
                    c->targetHue = target.hue;
                    c->targetSaturation = target.saturation;
                }
                colorizeTask({&cd, 0, height});
                runSplit<ColorizeContext, s_taskColorize>(cs, height, chunk, colorizeTask,
                                                          onPool);

                SaturateContext sd, ss;
                direct.fill(sd, width, height, true);
                split.fill(ss, width, height, true);
                sd.saturation = ss.saturation = 45;
                saturateTask({&sd, 0, height});
                runSplit<SaturateContext, s_taskSaturate>(ss, height, chunk, saturateTask,
                                                          onPool);

                EXPECT_TRUE(direct == split);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x)
                        if (x >= width || y >= height) {
                            ASSERT_EQ(split.at(x, y),
                                      (std::array<int, 3> {kSentinel, kSentinel, kSentinel}))
                                << x << "," << y;
                        }
            }
        }
    }
}

TEST(ColourTaskTest, DegenerateTaskRecords)
{
    TileFixture t = randomTile(64, 31, 3);
    const TileFixture before = t;
    SaturateContext c;
    t.fill(c, 64, 31, false); // no alpha pointer at all
    c.saturation = 80;
    for (auto [first, end] : {std::pair<int, int> {5, 5}, {9, 3}, {31, 40}, {64, 100}, {-5, 0}})
        saturateTask({&c, first, end});
    EXPECT_TRUE(t == before);

    saturateTask({&c, 30, 1000}); // clamped to the tile's 31 rows
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(t.at(x, 31), (std::array<int, 3> {kSentinel, kSentinel, kSentinel}));
}

// ---------------------------------------------------------------------------------------
// Hue shifts
// ---------------------------------------------------------------------------------------

namespace {

std::array<int, 3> shifted(std::array<int, 3> px, float light, float dark, float total)
{
    auto r = std::uint8_t(px[0]), g = std::uint8_t(px[1]), b = std::uint8_t(px[2]);
    hueShiftPixel(r, g, b, light, dark, total);
    return {r, g, b};
}

} // namespace

TEST(HueShiftTest, Pixels)
{
    // (200, 100, 50): H 20, S 60, L 49.0196.
    // light +60: hslToRgb(80, ...) = (150, 200, 50), wL = exp(-2 * 1.062284) = 0.119483;
    // dark -60 from the pixel's own HSL: hslToRgb(320, ...) = (200, 50, 150),
    // wD = exp(-2 * 0.807382) = 0.198935.
    // After light: (194.026, 111.948, 50); after dark: (195.214, 99.625, 69.894).
    // A chained dark shift (from the light-shifted colour's HSL) would give
    // (194.026, 99.625, 66.328) instead.
    const struct
    {
        const char *what;
        std::array<int, 3> in;
        float light, dark, total;
        std::array<int, 3> out;
    } cases[] = {
        {"total 180 of red", {255, 0, 0}, 0, 0, 180, {0, 255, 255}},
        {"grey skipped", {100, 100, 100}, 40, -70, 90, {100, 100, 100}},
        {"white skipped", {255, 255, 255}, 40, -70, 90, {255, 255, 255}},
        {"light and dark from the own HSL", {200, 100, 50}, 60, -60, 0, {195, 100, 70}},
        // Then total +30 from the current colour's HSL: (195.214, 162.285, 69.894).
        {"all three", {200, 100, 50}, 60, -60, 30, {195, 162, 70}},
        {"no shift", {200, 100, 50}, 0, 0, 0, {200, 100, 50}},
        {"total 360 wraps", {200, 100, 50}, 0, 0, 360, {200, 100, 50}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shifted(c.in, c.light, c.dark, c.total), c.out);
    }
}

TEST(HueShiftTest, SpanMatchesPixels)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> d(0, 255);
    std::vector<std::uint8_t> r(300), g(300), b(300);
    for (std::size_t i = 0; i < r.size(); ++i) {
        r[i] = std::uint8_t(d(rng));
        g[i] = std::uint8_t(d(rng));
        b[i] = std::uint8_t(d(rng));
    }
    std::vector<std::uint8_t> r2 = r, g2 = g, b2 = b;
    hueShiftSpan(r.data(), g.data(), b.data(), int(r.size()), 25, -140, 180);
    for (std::size_t i = 0; i < r.size(); ++i) {
        hueShiftPixel(r2[i], g2[i], b2[i], 25, -140, 180);
        ASSERT_EQ(r[i], r2[i]);
        ASSERT_EQ(g[i], g2[i]);
        ASSERT_EQ(b[i], b2[i]);
    }
}

// Tasks of one tile on threads of their own (which the thread sanitizer can follow, unlike
// Qt's pool): they share the context and write disjoint rows only.
TEST(ColourTaskThreads, DisjointRowsOnOwnThreads)
{
    const int height = 64;
    TileFixture direct = randomTile(64, height, 13);
    TileFixture split = direct;
    SaturateContext sd, ss;
    direct.fill(sd, 64, height, true);
    split.fill(ss, 64, height, true);
    sd.saturation = ss.saturation = -35;
    saturateTask({&sd, 0, height});
    ColorizeContext cd, cs;
    direct.fill(cd, 64, height, true);
    split.fill(cs, 64, height, true);
    cd.amount = cs.amount = 55;
    cd.targetHue = cs.targetHue = 2.5f;
    cd.targetSaturation = cs.targetSaturation = 0.8f;
    colorizeTask({&cd, 0, height});

    std::vector<std::thread> threads;
    for (int first = 0; first < height; first += 9)
        threads.emplace_back([&ss, &cs, first] {
            saturateTask({&ss, first, first + 9});
            colorizeTask({&cs, first, first + 9});
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_TRUE(direct == split);
}
