/*
 * Pins the defaults of FilterParams, the bounds in kFilterParamRanges and the behaviour of
 * clampToRanges. The kRanges list repeats the bounds by hand in the table's order: one test
 * compares the two entry by entry, and the clamp tests use the list both to choose inputs and to
 * look for side effects on other fields. A changed default or bound must therefore be changed here
 * too, and a new ranged field needs an entry at the same position.
 */
#include "imaging/effect/FilterParams.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Kesto;

namespace {

TEST(FilterParams, DefaultRecordHoldsTheTableDefaults)
{
    const FilterParams p;
    EXPECT_FALSE(p.useInverting);
    EXPECT_EQ(p.sharpSigma, 6);
    EXPECT_EQ(p.sharpAmount, 25);
    EXPECT_EQ(p.sharpSaturation, 20);
    EXPECT_EQ(p.darkLevel, 15);
    EXPECT_EQ(p.fractalRadius, 5);
    EXPECT_EQ(p.fineDetail, 10);
    EXPECT_FALSE(p.addUseInverting);
    EXPECT_EQ(p.addSharpSigma, 20);
    EXPECT_EQ(p.addSharpAmount, 25);
    EXPECT_EQ(p.addDarkLevel, 10);
    EXPECT_EQ(p.addFractalRadius, 3);
    EXPECT_EQ(p.addFineDetail, 15);
    EXPECT_EQ(p.brightness, 0);
    EXPECT_EQ(p.contrast, 0);
    EXPECT_EQ(p.saturation, 0);
    // The amount has no zero in its range of 1 to 100, so the separate colorize flag is what is
    // off by default.
    EXPECT_EQ(p.colorizeAmount, 50);
    EXPECT_EQ(p.colorizeColor, QColor(255, 255, 0, 255));
    EXPECT_FALSE(p.colorize);
    EXPECT_EQ(p.hueShiftLight, 0);
    EXPECT_EQ(p.hueShiftDark, 0);
    EXPECT_EQ(p.hueShiftTotal, 0);
    EXPECT_EQ(p.noiseAmount, 0);
    EXPECT_EQ(p.noiseSmooth, 20);
    EXPECT_EQ(p.noiseAngle, -45);
    // Refraction 0 keeps the deformation from running, so the wavelength can have a usable default
    // of 15.
    EXPECT_EQ(p.deformRefraction, 0);
    EXPECT_EQ(p.deformWavelen, 15);
    EXPECT_EQ(p.deformSeed, 0);
}

// The member pointer lets one loop read and write whichever field a case names, through
// p.*r.field. Both bounds are inclusive.
struct RangeCase
{
    const char *name;
    int32_t FilterParams::*field;
    int32_t lo;
    int32_t hi;
};

// Written out again rather than read from the table, so a wrong table entry shows.
const RangeCase kRanges[] = {
    {"sharpSigma", &FilterParams::sharpSigma, 1, 100},
    {"sharpAmount", &FilterParams::sharpAmount, 0, 100},
    {"sharpSaturation", &FilterParams::sharpSaturation, 0, 100},
    {"darkLevel", &FilterParams::darkLevel, 0, 100},
    {"fractalRadius", &FilterParams::fractalRadius, 2, 25},
    {"fineDetail", &FilterParams::fineDetail, 0, 100},
    {"addSharpSigma", &FilterParams::addSharpSigma, 1, 100},
    {"addSharpAmount", &FilterParams::addSharpAmount, 0, 100},
    {"addDarkLevel", &FilterParams::addDarkLevel, 0, 100},
    {"addFractalRadius", &FilterParams::addFractalRadius, 2, 25},
    {"addFineDetail", &FilterParams::addFineDetail, 0, 100},
    {"brightness", &FilterParams::brightness, -100, 100},
    {"contrast", &FilterParams::contrast, -100, 100},
    {"saturation", &FilterParams::saturation, -100, 100},
    {"colorizeAmount", &FilterParams::colorizeAmount, 1, 100},
    {"hueShiftLight", &FilterParams::hueShiftLight, -180, 180},
    {"hueShiftDark", &FilterParams::hueShiftDark, -180, 180},
    {"hueShiftTotal", &FilterParams::hueShiftTotal, -180, 180},
    {"noiseAmount", &FilterParams::noiseAmount, 0, 100},
    {"noiseSmooth", &FilterParams::noiseSmooth, 0, 100},
    {"noiseAngle", &FilterParams::noiseAngle, -90, 270},
    {"deformRefraction", &FilterParams::deformRefraction, 0, 100},
    {"deformWavelen", &FilterParams::deformWavelen, 5, 100},
    {"deformSeed", &FilterParams::deformSeed, 0, 9999},
};

TEST(FilterParams, TableCoversEveryIntegerField)
{
    // Must be an ASSERT: the loop below runs to the table's size, and a longer table would index
    // past the end of kRanges.
    ASSERT_EQ(std::size(kRanges), kFilterParamRanges.size());
    for (std::size_t i = 0; i < kFilterParamRanges.size(); ++i) {
        SCOPED_TRACE(kRanges[i].name);
        // Bounds alone would not reveal swapped entries, since fields such as darkLevel and
        // fineDetail share 0 to 100.
        EXPECT_TRUE(kFilterParamRanges[i].field == kRanges[i].field);
        EXPECT_EQ(kFilterParamRanges[i].lo, kRanges[i].lo);
        EXPECT_EQ(kFilterParamRanges[i].hi, kRanges[i].hi);
    }
}

TEST(FilterParams, ClampToRangesPutsEachFieldOnItsBounds)
{
    for (const RangeCase &r : kRanges) {
        SCOPED_TRACE(r.name);
        // Tries both sides of each bound and the extremes of the type. For fractalRadius, 2 to 25,
        // the inputs 1, 2, 3 give 2, 2, 3 and 24, 25, 26 give 24, 25, 25. The bounds are far from
        // the int limits, so lo - 1 and hi + 1 cannot overflow.
        const struct
        {
            int32_t in;
            int32_t out;
        } values[] = {
            {INT_MIN, r.lo},      {r.lo - 1, r.lo}, {r.lo, r.lo},     {r.lo + 1, r.lo + 1},
            {r.hi - 1, r.hi - 1}, {r.hi, r.hi},     {r.hi + 1, r.hi}, {INT_MAX, r.hi},
        };
        for (const auto &v : values) {
            // A fresh record for each value, so that nothing carries over from the previous clamp.
            FilterParams p;
            const FilterParams before = p;
            p.*r.field = v.in;
            clampToRanges(p);
            EXPECT_EQ(p.*r.field, v.out) << "input " << v.in;
            // Every other field keeps its (in-range) default.
            for (const RangeCase &other : kRanges) {
                // The field under test is left out because its value was changed on purpose.
                if (other.field != r.field) {
                    EXPECT_EQ(p.*other.field, before.*other.field) << other.name;
                }
            }
        }
    }
}

TEST(FilterParams, ClampLeavesFlagsColourAndValidRecordsAlone)
{
    FilterParams p;
    p.useInverting = true;
    p.addUseInverting = true;
    p.colorize = true;
    p.colorizeColor = QColor(12, 34, 56, 7); // alpha is not the effect's business
    // Valid because the range is -90 to 270; a clamp to 180, as for the hue shifts, would change
    // it.
    p.noiseAngle = 225; // a shown angle of 135
    const FilterParams copy = p;
    clampToRanges(p);
    EXPECT_TRUE(p.useInverting && p.addUseInverting && p.colorize);
    EXPECT_EQ(p.colorizeColor, copy.colorizeColor);
    EXPECT_EQ(p.colorizeColor.alpha(), 7);
    EXPECT_EQ(p.noiseAngle, 225);
    // Clamping a second time must change nothing either; the loop below checks the record after
    // both calls.
    clampToRanges(p);
    for (const RangeCase &r : kRanges)
        EXPECT_EQ(p.*r.field, copy.*r.field) << r.name;
}

} // namespace
