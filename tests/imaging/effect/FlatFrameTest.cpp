// On a flat opaque frame the glow, both guided filters, fine detail, sharpen 2 and the
// deformation change nothing, so the effect's output is a constant that follows by hand
// from sharpen 1's colour boost, the dark levels, the tone table, the 8-bit rounding and
// the colour steps. Each expected value is derived here in double from the formulas,
// independently of the effect's code.

#include "imaging/effect/applyFilter.h"
#include "reference/SyntheticFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

struct Rgb
{
    double r, g, b; // 0 to 1
};

double clamp01(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

// Rounds half away from zero, after checking that the value is not within 0.05 of a
// level's tie, where float and double arithmetic could round differently.
int roundLevel(double level, const std::string &what)
{
    // A level of 86.13 has a fraction of 0.13 and passes, while 127.5 has exactly 0.5 and fails.
    // The check is an EXPECT, so the rounded value is still returned and the case runs on to show
    // its other mismatches.
    const double frac = level - std::floor(level);
    EXPECT_GT(std::fabs(frac - 0.5), 0.05) << what << ": " << level << " is too near a tie";
    // Adding 0.5 and taking the floor rounds halves away from zero only for levels that are not
    // negative, which holds here since the dark levels, the tone table and the colour steps give
    // none.
    return int(std::floor(level + 0.5));
}

// Takes channels from 0 to 255 and gives H in degrees, S and L in percent. For (200, 120, 60), mn
// + mx is 260 and d is 140, so L = 50.98, S = 100 x 140 / 250 = 56 and H = 60 x 60 / 140 = 25.7.
void rgbToHsl(double R, double G, double B, double &H, double &S, double &L)
{
    const double mn = std::min({R, G, B}), mx = std::max({R, G, B}), d = mx - mn;
    L = (mn + mx) / 510.0 * 100.0;
    H = 0.0;
    S = 0.0;
    // Greys leave with H and S at 0, because the hue divides by d, and for black or white the
    // saturation's divisor would be 0 as well.
    if (d <= 0.0)
        return;
    S = L < 50.0 ? 100.0 * d / (mn + mx) : 100.0 * d / (510.0 - mn - mx);
    // When two channels share the maximum the order of these tests does not matter: with blue and
    // green equal, both formulas give 180.
    if (mx == B)
        H = 240.0 + 60.0 * (R - G) / d;
    else if (mx == G)
        H = 120.0 + 60.0 * (B - R) / d;
    else
        H = 60.0 * (G - B) / d;
    // Only the red branch can go negative, when blue exceeds green.
    if (H < 0.0)
        H += 360.0;
}

// Inverse of rgbToHsl, with results on the 0 to 255 scale. Callers that hold an Rgb must divide by
// 255 afterwards.
void hslToRgb(double H, double S, double L, double &R, double &G, double &B)
{
    if (S == 0.0) {
        R = G = B = L * 2.55;
        return;
    }
    const double l = L / 100.0, s = S / 100.0;
    // q and p are the largest and smallest channel as fractions. L = 50.98 and S = 56 give q =
    // 0.784 and p = 0.235, which are 200 and 60 again.
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    // One turn of correction each way is enough, since H lies in 0 to 360 and the offsets are 120
    // degrees. For H = 25.7 green lies on the rising slope: 0.235 + 0.549 x 25.7 / 60 = 0.471, or
    // 120.
    auto v = [&](double h) {
        h = h < 0.0 ? h + 360.0 : h;
        h = h > 360.0 ? h - 360.0 : h;
        if (h < 60.0)
            return p + (q - p) * h / 60.0;
        if (h < 180.0)
            return q;
        if (h < 240.0)
            return p + (q - p) * (240.0 - h) / 60.0;
        return p;
    };
    R = v(H + 120.0) * 255.0;
    G = v(H) * 255.0;
    B = v(H - 120.0) * 255.0;
}

// Sharpen 1 on a flat frame: the base equals the image, so only the colour boost acts.
Rgb colourBoost(Rgb c, double s)
{
    // Only the luma is lowered before the colour is rebuilt. With s = 2 it is scaled by 1 - 0.043,
    // so a grey of 90 becomes 86.13, and its zero saturation keeps the later steps from adding
    // colour.
    const double Y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    const double Cb = -0.16874 * c.r - 0.33126 * c.g + 0.5 * c.b;
    const double Cr = 0.5 * c.r - 0.41869 * c.g - 0.08131 * c.b;
    const double Y2 = Y * (1.0 - 0.215 * s / 10.0);
    const double R = clamp01(Y2 + 1.402 * Cr) * 255.0;
    const double G = clamp01(Y2 - 0.34414 * Cb - 0.71414 * Cr) * 255.0;
    const double B = clamp01(Y2 + 1.772 * Cb) * 255.0;
    double H, S, L;
    rgbToHsl(R, G, B, H, S, L);
    const double t = s / 10.0;
    // Blends the saturation with its double, capped at 100. At s = 2 the weight t is 0.2, so S =
    // 40 becomes 32 + 16 = 48, and S = 56 becomes 44.8 + 20 = 64.8.
    const double S2 = std::max(0.0, S * (1.0 - t) + t * std::min(2.0 * S, 100.0));
    Rgb out;
    hslToRgb(H, S2, L, out.r, out.g, out.b);
    return {clamp01(out.r / 255.0), clamp01(out.g / 255.0), clamp01(out.b / 255.0)};
}

// Here d is the setting divided by 100. For d up to 1, m is at least 0.5, so neither division can
// meet zero. At d = 0.6 the cut k is 0.3, and v = 0.65 maps to 0.35 / 0.7 = 0.5.
double darkLevel(double v, double d, bool inverting)
{
    if (d <= 0.0)
        return v;
    const double k = 0.5 * d, m = 1.0 - k;
    if (inverting)
        return m > v ? v / m : 1.0;
    return v > k ? (v - k) / m : 0.0;
}

// Models the table lookup without storing the table: the two entries around v are computed on
// demand and interpolated. Expects v in 0 to 1.
double tone(double v, int brightness, int contrast)
{
    if (brightness == 0 && contrast == 0)
        return v;
    const double b = brightness / 100.0, c = contrast / 100.0;
    // Contrast 40 gives an exponent of 1.8, contrast -20 gives 1 / 1.4 = 0.714. Both forms meet at
    // 1 for contrast 0.
    const double gamma = c >= 0.0 ? 2.0 * c + 1.0 : 1.0 / (1.0 - 2.0 * c);
    auto entry = [&](int i) {
        const double x = i / 256.0;
        double y = x;
        // The two halves mirror each other about 0.5, which stays fixed. With exponent 1.8, x =
        // 0.25 gives 0.144 and x = 0.75 gives 0.856.
        if (contrast != 0)
            y = x > 0.5 ? 1.0 - 0.5 * std::pow((1.0 - x) / 0.5, gamma)
                        : 0.5 * std::pow(x / 0.5, gamma);
        // Brightness acts on the result of contrast, so the two cannot be swapped. Its added term
        // vanishes at y = 0 and y = 1, leaving black and white in place; y = 0.25 with b = 0.3
        // gives 0.3625.
        if (brightness != 0)
            y = b >= 0.0 ? y + std::sqrt(y) * b * (1.0 - y) : y + std::sqrt(1.0 - y) * b * y;
        return clamp01(y);
    };
    const double t = v * 256.0;
    const int i = int(t);
    // v = 1 lands on entry 256, the last one, and has no right neighbour to interpolate with.
    if (i >= 256)
        return entry(256);
    return (1.0 - (t - i)) * entry(i) + (t - i) * entry(i + 1);
}

// One row of the table: an opaque source colour, the change made to default parameters, and the
// model of any colour step that change turns on. A row that enables a colour step must supply
// colour too, or its expected value omits that step.
struct Golden
{
    const char *name;
    std::uint8_t r, g, b;
    std::function<void(FilterParams &)> set;
    // The colour steps on the 8-bit values, in double; identity when empty.
    std::function<Rgb(Rgb, const FilterParams &)> colour;
};

// Runs the modelled stages in the order boost, first dark level, second dark level, tone,
// rounding, colour. The frame size is no input, so one result must serve both sizes tested.
std::array<int, 3> expectedPixel(const Golden &row)
{
    FilterParams p;
    if (row.set)
        row.set(p);
    Rgb c {row.r / 255.0, row.g / 255.0, row.b / 255.0};
    const double a1 = p.sharpAmount / 100.0 * 10.0;
    const double s1 = p.sharpSaturation / 100.0 * 10.0;
    if (a1 > 0.0 && s1 > 0.0) // r1 < 0.1 at 10 x 10, so only the boost switches it on
        c = colourBoost(c, s1);
    std::array<int, 3> bytes {};
    double *channels[3] = {&c.r, &c.g, &c.b};
    for (int i = 0; i < 3; ++i) {
        // The two dark levels do not commute when their settings differ, so the first must be
        // applied before the additional one.
        double v = *channels[i];
        v = darkLevel(v, p.darkLevel / 100.0, p.useInverting);
        v = darkLevel(v, p.addDarkLevel / 100.0, p.addUseInverting);
        v = tone(v, p.brightness, p.contrast);
        bytes[i] = roundLevel(v * 255.0, std::string(row.name) + " 8-bit");
    }
    // Colour steps start from the rounded bytes, not from the exact tone result, so the first
    // rounding error is carried into them as it would be in an 8-bit image.
    if (row.colour) {
        const Rgb in {bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0};
        const Rgb out = row.colour(in, p);
        bytes = {roundLevel(out.r * 255.0, std::string(row.name) + " colour"),
                 roundLevel(out.g * 255.0, std::string(row.name) + " colour"),
                 roundLevel(out.b * 255.0, std::string(row.name) + " colour")};
    }
    return bytes;
}

// A plain mean, not the weighted luma of colourBoost: (200, 120, 60) gives 126.67.
Rgb intensityGrey(Rgb c)
{
    const double I = (c.r + c.g + c.b) / 3.0;
    return {I, I, I};
}

const Golden kGoldens[] = {
    {"defaults", 200, 120, 60, nullptr, nullptr},
    {"defaults, grey", 90, 90, 90, nullptr, nullptr},
    {"defaults, dark", 40, 70, 160, nullptr, nullptr},
    {"inverting", 200, 120, 60,
     [](FilterParams &p) {
         p.useInverting = true;
         p.addUseInverting = true;
     },
     nullptr},
    {"sharpAmount 0", 200, 120, 60, [](FilterParams &p) { p.sharpAmount = 0; }, nullptr},
    {"darkLevel 60 and 30", 180, 150, 100,
     [](FilterParams &p) {
         p.darkLevel = 60;
         p.addDarkLevel = 30;
     },
     nullptr},
    {"brightness 30, contrast 40", 190, 120, 60,
     [](FilterParams &p) {
         p.brightness = 30;
         p.contrast = 40;
     },
     nullptr},
    {"brightness -50, contrast -20", 200, 120, 60,
     [](FilterParams &p) {
         p.brightness = -50;
         p.contrast = -20;
     },
     nullptr},
    {"colorize to grey", 200, 120, 60,
     [](FilterParams &p) {
         // A grey target has no saturation, so the model needs only the amount: 0.3 of the pixel
         // plus 0.7 of its own mean.
         p.colorize = true;
         p.colorizeAmount = 70;
         p.colorizeColor = QColor(128, 128, 128);
     },
     [](Rgb c, const FilterParams &p) {
         const double a = p.colorizeAmount * 0.01;
         const Rgb grey = intensityGrey(c);
         return Rgb {(1 - a) * c.r + a * grey.r, (1 - a) * c.g + a * grey.g,
                     (1 - a) * c.b + a * grey.b};
     }},
    {"saturation -100", 200, 120, 60, [](FilterParams &p) { p.saturation = -100; },
     [](Rgb c, const FilterParams &) { return intensityGrey(c); }},
    {"hue shift 180", 200, 120, 60, [](FilterParams &p) { p.hueShiftTotal = 180; },
     [](Rgb c, const FilterParams &) {
         double H, S, L;
         rgbToHsl(c.r * 255.0, c.g * 255.0, c.b * 255.0, H, S, L);
         H += 180.0;
         // Exactly 360 may remain; hslToRgb accepts it because its offsets are wrapped again.
         H = H > 360.0 ? H - 360.0 : H;
         Rgb out;
         hslToRgb(H, S, L, out.r, out.g, out.b);
         return Rgb {out.r / 255.0, out.g / 255.0, out.b / 255.0};
     }},
};

struct GoldenCase
{
    std::size_t row;
    int width;
    int height;
};

class FlatFrameGolden : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P(FlatFrameGolden, OutputIsTheHandDerivedConstant)
{
    const GoldenCase c = GetParam();
    const Golden &row = kGoldens[c.row];
    FilterParams p;
    if (row.set)
        row.set(p);
    const std::array<int, 3> expected = expectedPixel(row);
    const Reference::Frame8 src = Reference::flatFrame(c.width, c.height, 255, row.r, row.g, row.b);
    // The destination starts with alpha 0, so a pixel that is never written fails the comparison
    // with 255 even if its colour should be black.
    Reference::Frame8 dst = Reference::flatFrame(c.width, c.height, 0, 0, 0, 0);
    ASSERT_TRUE(
        applyFilter(c.width, c.height, src.data(), src.rowBytes, dst.data(), dst.rowBytes, p));
    // Stops after five wrong pixels, since a fault on a flat frame would otherwise report every
    // pixel of a large one.
    int wrong = 0;
    for (int y = 0; y < c.height && wrong < 5; ++y)
        for (int x = 0; x < c.width && wrong < 5; ++x) {
            const int got[3] = {dst.at(x, y, 1), dst.at(x, y, 2), dst.at(x, y, 3)};
            const bool same = dst.at(x, y, 0) == 255 && got[0] == expected[0]
                && got[1] == expected[1] && got[2] == expected[2];
            if (!same) {
                ++wrong;
                ADD_FAILURE() << "(" << x << ", " << y << "): got " << int(dst.at(x, y, 0)) << " "
                              << got[0] << " " << got[1] << " " << got[2] << ", expected 255 "
                              << expected[0] << " " << expected[1] << " " << expected[2];
            }
        }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer builds check the memory use, which a smaller frame shows as well.
constexpr int kLargeWidth = 320;
constexpr int kLargeHeight = 180;
#else
constexpr int kLargeWidth = 1920;
constexpr int kLargeHeight = 1080;
#endif

// Runs each row small and large. At 10 x 10 the radius of sharpen 2 is too small for it to run,
// while at 1920 x 1080 it does run by default, and the flat result must be the same.
std::vector<GoldenCase> goldenCases()
{
    std::vector<GoldenCase> cases;
    for (std::size_t row = 0; row < std::size(kGoldens); ++row) {
        cases.push_back({row, 10, 10});
        cases.push_back({row, kLargeWidth, kLargeHeight});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rows, FlatFrameGolden, ::testing::ValuesIn(goldenCases()),
                         [](const auto &info) {
                             std::string name = kGoldens[info.param.row].name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "defaults, grey" becomes defaults__grey. Row names must stay
                             // distinct after this replacement.
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name + "_" + std::to_string(info.param.width) + "x"
                                 + std::to_string(info.param.height);
                         });

} // namespace
