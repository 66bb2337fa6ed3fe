/*
 * Checks the conversion between presets, which hold options as text under a code, and FilterParams
 * records, which hold typed fields. Reading is tested option by option, with clamping, flags and
 * colour text; writing is tested against the full ordered list of options. Round trips then join
 * both directions. The last test compares the parameter table with the option library in both
 * directions, so that neither knows a stored parameter that the other lacks.
 */
#include "server/presets/presets.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace Kesto;
using namespace Kesto::XmlTools;
using Kesto::Testing::differingFields;

namespace {

Preset presetWith(std::initializer_list<std::pair<const char*, const char*>> options)
{
    Preset preset;
    // Options that are not listed stay absent from the preset, which lets a test see what the
    // conversion puts in their place.
    for (const auto& [code, value] : options)
        preset.options.setString(optionCode(QString::fromLatin1(code)), QString::fromLatin1(value));
    return preset;
}

std::string describe(const QColor& c)
{
    // Alpha is printed too, because opaque black and the result for unreadable text differ in
    // nothing else.
    return "(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", "
        + std::to_string(c.blue()) + ", " + std::to_string(c.alpha()) + ")";
}

TEST(PresetConversionTest, EmptyPresetGivesTheDefaults)
{
    const FilterParams params = presetToParams(Preset());
    EXPECT_TRUE(differingFields(params, FilterParams{}).empty());
    EXPECT_EQ(params.colorizeColor, QColor(255, 255, 0, 255));
}

TEST(PresetConversionTest, ValuesAreReadAndClampedToTheFieldRange)
{
    struct Case
    {
        const char* code;
        const char* value;
        int32_t FilterParams::*field;
        int32_t expected;
    };
    // Unreadable text counts as 0 and is then clamped, so "abc" gives sharpSigma 1 and not its
    // default of 6. "99999999999" does not fit the integer and takes the same path, ending at the
    // low limit of 1, while "101" is read and stops at 100.
    const Case cases[] = {
        {"kAOS", "0", &FilterParams::sharpSigma, 1},
        {"kAOS", "abc", &FilterParams::sharpSigma, 1},
        {"kAOS", "99999999999", &FilterParams::sharpSigma, 1},
        {"kAOS", "101", &FilterParams::sharpSigma, 100},
        {"kAOS", "37", &FilterParams::sharpSigma, 37},
        {"kAOR", "1", &FilterParams::fractalRadius, 2},
        {"kAOR", "26", &FilterParams::fractalRadius, 25},
        {"kATR", "1", &FilterParams::addFractalRadius, 2},
        {"kATS", "-5", &FilterParams::addSharpSigma, 1},
        {"kABr", "-150", &FilterParams::brightness, -100},
        {"kACz", "0", &FilterParams::colorizeAmount, 1},
        {"kAWS", "200", &FilterParams::hueShiftLight, 180},
        {"kASH", "-181", &FilterParams::hueShiftTotal, -180},
        {"kANG", "120", &FilterParams::noiseAngle, 90},
        {"kANG", "-91", &FilterParams::noiseAngle, -90},
        {"kADW", "4", &FilterParams::deformWavelen, 5},
        {"kADS", "12000", &FilterParams::deformSeed, 9999},
        {"kADS", "-1", &FilterParams::deformSeed, 0},
    };
    for (const Case& c : cases) {
        const FilterParams params = presetToParams(presetWith({{c.code, c.value}}));
        EXPECT_EQ(params.*c.field, c.expected) << c.code << " " << c.value;
        // A default record with just this field changed: comparing whole records shows that one
        // option does not disturb the other fields.
        FilterParams expected;
        expected.*c.field = c.expected;
        EXPECT_TRUE(differingFields(params, expected).empty()) << c.code << " " << c.value;
    }
}

TEST(PresetConversionTest, FlagsAreWholeNumbersOtherThanZero)
{
    // "yes" and empty text read as 0 and so are false; the sign and size of a number do not
    // matter.
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"2", true}, {"-1", true}, {"0", false}, {"yes", false}, {"", false}};
    for (const auto& [value, expected] : cases) {
        const FilterParams params =
            presetToParams(presetWith({{"kAOI", value}, {"kATI", value}, {"kACi", value}}));
        EXPECT_EQ(params.useInverting, expected) << value;
        EXPECT_EQ(params.addUseInverting, expected) << value;
        EXPECT_EQ(params.colorize, expected) << value;
    }
}

TEST(PresetConversionTest, ColourOption)
{
    EXPECT_EQ(presetToParams(presetWith({{"kACv", "RGB(1/2/3)"}})).colorizeColor,
              QColor(1, 2, 3, 255));
    // Without the option the colour is the default's text read back: opaque yellow.
    EXPECT_EQ(presetToParams(presetWith({{"kAOS", "9"}})).colorizeColor, QColor(255, 255, 0, 255));
    // An option that is present but unreadable gives transparent black; the yellow default is only
    // for a missing option.
    EXPECT_EQ(presetToParams(presetWith({{"kACv", "yellow"}})).colorizeColor, QColor(0, 0, 0, 0));
}

TEST(PresetConversionTest, RgbTextToColour)
{
    // Three or four parts between the brackets are accepted, in any letter case, and a fourth part
    // is dropped. Each part is read by itself: in "RGB(300/-5/x)" 300 is cut to 255, while -5 and
    // x become 0. A wrong number of parts, a missing bracket or a leading space gives alpha 0,
    // which marks the text as rejected.
    const std::pair<const char*, QColor> cases[] = {
        {"RGB(255/170/127)", QColor(255, 170, 127, 255)},
        {"rgb(1/2/3)", QColor(1, 2, 3, 255)},
        {"Rgb(1/2/3)", QColor(1, 2, 3, 255)},
        {"RGB(1/2/3/4)", QColor(1, 2, 3, 255)},
        {"RGB(300/-5/x)", QColor(255, 0, 0, 255)},
        {"RGB(1/2/)", QColor(1, 2, 0, 255)},
        {"RGB(//)", QColor(0, 0, 0, 255)},
        {"RGB(1/2)", QColor(0, 0, 0, 0)},
        {"RGB(1/2/3/4/5)", QColor(0, 0, 0, 0)},
        {"RGB()", QColor(0, 0, 0, 0)},
        {"(1/2/3)", QColor(0, 0, 0, 0)},
        {"rgb(1/2/3", QColor(0, 0, 0, 0)},
        {"RGB 1/2/3)", QColor(0, 0, 0, 0)},
        {" RGB(1/2/3)", QColor(0, 0, 0, 0)},
        {"", QColor(0, 0, 0, 0)},
    };
    for (const auto& [text, expected] : cases) {
        const QColor colour = rgbStringToColor(QString::fromLatin1(text));
        EXPECT_EQ(colour.rgba(), expected.rgba()) << text << " gave " << describe(colour);
    }
}

TEST(PresetConversionTest, ColourToRgbText)
{
    EXPECT_EQ(colorToRgbString(Qt::yellow), QStringLiteral("RGB(255/255/0)"));
    // The text has no place for alpha, so the 10 is lost.
    EXPECT_EQ(colorToRgbString(QColor(0, 7, 255, 10)), QStringLiteral("RGB(0/7/255)"));
}

TEST(PresetConversionTest, ParamsToPresetWritesEveryFieldInOrder)
{
    // One flag, one number and the colour differ from the defaults, so the list below shows both
    // changed and default values being written.
    FilterParams params;
    params.useInverting = true;
    params.noiseAngle = 33;
    params.colorizeColor = QColor(10, 20, 30);
    const Preset preset = paramsToPreset(params);
    EXPECT_EQ(preset.name, QStringLiteral("Default"));
    EXPECT_EQ(preset.version, QStringLiteral("1.1"));

    const std::pair<const char*, const char*> expected[] = {
        {"kAOI", "1"},  {"kAOS", "6"},  {"kAOA", "25"}, {"kAOp", "20"},
        {"kAOL", "15"}, {"kAOR", "5"},  {"kAOd", "10"}, {"kATI", "0"},
        {"kATS", "20"}, {"kATA", "25"}, {"kATL", "10"}, {"kATR", "3"},
        {"kATd", "15"}, {"kABr", "0"},  {"kACn", "0"},  {"kASt", "0"},
        {"kACz", "50"}, {"kACv", "RGB(10/20/30)"},      {"kACi", "0"},
        {"kAWS", "0"},  {"kABS", "0"},  {"kASH", "0"},  {"kANA", "0"},
        {"kANS", "20"}, {"kANG", "33"}, {"kADR", "0"},  {"kADW", "15"},
        {"kADS", "0"},
    };
    const auto& entries = preset.options.entries();
    // Must stop the test on a mismatch, since the loop uses the index of entries for expected as
    // well.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].code, optionCode(QString::fromLatin1(expected[i].first))) << i;
        EXPECT_EQ(entries[i].value, QString::fromLatin1(expected[i].second)) << expected[i].first;
    }
}

// Every field at the low or the high end of its range.
FilterParams extreme(bool high)
{
    struct Range
    {
        int32_t FilterParams::*field;
        int32_t lo;
        int32_t hi;
    };
    // The limits must agree with those that presetToParams clamps to. If one were wider here, the
    // round trip would return a clamped value and fail.
    const Range ranges[] = {
        {&FilterParams::sharpSigma, 1, 100},        {&FilterParams::sharpAmount, 0, 100},
        {&FilterParams::sharpSaturation, 0, 100},   {&FilterParams::darkLevel, 0, 100},
        {&FilterParams::fractalRadius, 2, 25},      {&FilterParams::fineDetail, 0, 100},
        {&FilterParams::addSharpSigma, 1, 100},     {&FilterParams::addSharpAmount, 0, 100},
        {&FilterParams::addDarkLevel, 0, 100},      {&FilterParams::addFractalRadius, 2, 25},
        {&FilterParams::addFineDetail, 0, 100},     {&FilterParams::brightness, -100, 100},
        {&FilterParams::contrast, -100, 100},       {&FilterParams::saturation, -100, 100},
        {&FilterParams::colorizeAmount, 1, 100},    {&FilterParams::hueShiftLight, -180, 180},
        {&FilterParams::hueShiftDark, -180, 180},   {&FilterParams::hueShiftTotal, -180, 180},
        {&FilterParams::noiseAmount, 0, 100},       {&FilterParams::noiseSmooth, 0, 100},
        {&FilterParams::noiseAngle, -90, 90},       {&FilterParams::deformRefraction, 0, 100},
        {&FilterParams::deformWavelen, 5, 100},     {&FilterParams::deformSeed, 0, 9999},
    };
    FilterParams p;
    for (const Range& range : ranges)
        p.*range.field = high ? range.hi : range.lo;
    p.useInverting = p.addUseInverting = p.colorize = high;
    // Both colours are opaque, as the preset text cannot carry any other alpha through a round
    // trip.
    p.colorizeColor = high ? QColor(255, 255, 255) : QColor(0, 0, 0);
    return p;
}

FilterParams mixed()
{
    // Mostly values inside their ranges, some of them negative, with all flags on. Fields not set
    // here keep their defaults.
    FilterParams p;
    p.useInverting = true;
    p.sharpSigma = 85;
    p.darkLevel = 40;
    p.fractalRadius = 2;
    p.addSharpSigma = 1;
    p.addUseInverting = true;
    p.brightness = -15;
    p.contrast = 29;
    p.saturation = 17;
    p.colorizeAmount = 74;
    p.colorizeColor = QColor(255, 170, 127);
    p.colorize = true;
    p.hueShiftDark = -112;
    p.noiseAmount = 65;
    p.noiseAngle = 0;
    p.deformRefraction = 93;
    p.deformWavelen = 18;
    p.deformSeed = 4321;
    return p;
}

TEST(PresetConversionTest, RoundTripKeepsEveryRecordInRange)
{
    for (const FilterParams& params : {FilterParams{}, extreme(false), extreme(true), mixed()}) {
        // Writing and then reading must give back the same record, so a field that either
        // direction skips shows up once its value differs from the default.
        const std::vector<std::string> diff =
            differingFields(presetToParams(paramsToPreset(params)), params);
        EXPECT_TRUE(diff.empty()) << "first differing field: " << (diff.empty() ? "" : diff[0]);
    }
}

// A parameter that presets store but the file reader does not know would be dropped from
// every preset file without a word.
TEST(PresetConversionTest, EveryRecordFieldIsAPresetOptionTheReaderKnows)
{
    const VyroOptionLibrary library;
    constexpr int32_t kVyroSection = 1;
    for (const FilterParamRow& row : kFilterParamTable) {
        SCOPED_TRACE(row.id);
        // An empty option code marks a row that presets do not store. Such a row must have no
        // record field, and a row with a code must have one.
        const bool stored = row.optionCode[0] != '\0';
        EXPECT_EQ(stored, row.hasField());
        if (!stored)
            continue;
        const OptionRow* option = library.findOption(kVyroSection, optionCode(row.optionCode));
        ASSERT_NE(option, nullptr) << row.optionCode;
        // The table's flags decide the type: a flag row is Boolean, a colour row is Text, and a
        // row that is neither is a Number.
        const OptionType expected = row.flag ? OptionType::Boolean
            : row.colour                     ? OptionType::Text
                                             : OptionType::Number;
        EXPECT_EQ(option->type, expected) << row.optionCode;
    }
    // The other direction: an option the reader knows in this section must belong to a row of the
    // table.
    for (const OptionRow& option : library.options()) {
        if (option.section != kVyroSection)
            continue;
        const bool inTable = std::any_of(
            std::begin(kFilterParamTable), std::end(kFilterParamTable),
            [&option](const FilterParamRow& row) {
                // Rows without a code are passed over first, so an empty code is not converted and
                // cannot match an option.
                return row.optionCode[0] != '\0' && optionCode(row.optionCode) == option.code;
            });
        EXPECT_TRUE(inTable) << option.label.toStdString();
    }
}

} // namespace
