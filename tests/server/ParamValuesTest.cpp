/*
 * Checks how a tree of id and value nodes becomes a FilterParams record, how two records are
 * compared, and how single values are written back into a tree. The fixture sends the trace log to
 * a temporary file, so a test can read a value and then take the error lines that the read
 * produced. Taking the lines empties the log, so each check sees only what was written since the
 * previous one. The comparison and writer tests need no log and run without the fixture.
 */
#include "server/paramdefs.h"
#include "server/paramvalues.h"
#include "server/presets/presets.h"

#include "VRPC/Thunk.h"

#include "PresetTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace Kesto;
using Kesto::Testing::differingFields;
using Kesto::VRPC::ParamTree;

namespace {

// Slider values beyond the int32_t range are expected to stop at these two limits.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Points the VRPC trace log at a file of its own for the life of a test.
class ParamValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("trace.log")).toStdString();
        VRPC::setThunkPaths(path.c_str(), "");
    }

    // Runs before the fixture's members are destroyed, so the log path is reset before dir removes
    // its directory.
    void TearDown() override { VRPC::setThunkPaths("", ""); }

    // The lines written so far, without their role prefix; the log is emptied.
    std::vector<std::string> takeErrorLines()
    {
        std::vector<std::string> lines;
        QFile file(QString::fromStdString(path));
        // The file is removed each time it is read, so a file that is not there means nothing was
        // logged since, and the result is an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        const std::string text = file.readAll().toStdString();
        // QFile::remove() closes the open file before deleting it.
        file.remove();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // A last line without a line feed still counts as a line.
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            EXPECT_EQ(line.rfind("[S]: ", 0), 0u) << line;
            // The prefix is five characters long. The min() keeps substr() from throwing on a
            // shorter line, so a malformed line shows up as a failed expectation and not as an
            // exception.
            lines.push_back(line.substr(std::min<size_t>(5, line.size())));
            start = end + 1;
        }
        return lines;
    }

    // Each test gets a fixture of its own, hence also a fresh directory that goes away with it.
    QTemporaryDir dir;
    std::string path;
};

struct Child
{
    // Kept as text so that a test can write an id that does not read as a number, such as "x" or
    // "4.0".
    std::string id;
    // nullopt leaves the "value" key out of the node, which is a different case from a key with
    // empty text.
    std::optional<std::string> value;
};

// A values tree as text would give it: every value is the raw text of its key.
ParamTree valuesTree(const std::vector<Child>& children)
{
    ParamTree tree;
    for (const Child& child : children) {
        ParamTree node;
        node.put("id", child.id);
        if (child.value)
            node.put("value", *child.value);
        // push_back keeps the order and lets two children have the same key; put() would replace
        // the earlier "param" node.
        tree.push_back({"param", node});
    }
    return tree;
}

FilterParams readFrom(const ParamTree& tree)
{
    // The record starts with its defaults, but readParams also writes the fields whose ids the
    // tree lacks. Those come back as 0 or false (noiseAngle as 90), so a test with a small tree
    // should look only at the fields it supplies.
    FilterParams params;
    readParams(params, tree);
    return params;
}

TEST_F(ParamValuesTest, SliderFieldsFromTreeValues)
{
    struct Case
    {
        const char* what;
        std::vector<Child> children;
        // A pointer to member lets one loop check a different field in each case.
        int32_t FilterParams::*field;
        int32_t expected;
    };
    // Text that is no finite float falls back to the parameter's default: 6 for id 4, 15 for id
    // 41. 1e40 does not fit a float and takes that path, while 1e30 does fit and stops at the
    // int32_t limit. The angle is stored as the shown value plus 90, so -135 gives -45, and
    // without a value the default of -45 gives 45.
    const Case cases[] = {
        {"fraction cut", {{"4", "12.7"}}, &FilterParams::sharpSigma, 12},
        {"negative fraction cut toward zero", {{"20", "-3.5"}}, &FilterParams::brightness, -3},
        {"integral", {{"42", "9999"}}, &FilterParams::deformSeed, 9999},
        {"angle stored shown + 90", {{"37", "-135"}}, &FilterParams::noiseAngle, -45},
        {"angle fraction", {{"37", "-135.9"}}, &FilterParams::noiseAngle, -45},
        {"not clamped", {{"4", "500"}}, &FilterParams::sharpSigma, 500},
        {"not clamped below", {{"8", "-7"}}, &FilterParams::fractalRadius, -7},
        {"no number", {{"4", "abc"}}, &FilterParams::sharpSigma, 6},
        {"nan", {{"4", "nan"}}, &FilterParams::sharpSigma, 6},
        {"infinity", {{"4", "inf"}}, &FilterParams::sharpSigma, 6},
        {"beyond float", {{"4", "1e40"}}, &FilterParams::sharpSigma, 6},
        {"empty", {{"4", ""}}, &FilterParams::sharpSigma, 6},
        {"no value", {{"41", std::nullopt}}, &FilterParams::deformWavelen, 15},
        {"angle without value", {{"37", std::nullopt}}, &FilterParams::noiseAngle, 45},
        {"huge", {{"4", "1e30"}}, &FilterParams::sharpSigma, kIntMax},
        {"huge negative", {{"4", "-1e30"}}, &FilterParams::sharpSigma, kIntMin},
        {"largest float", {{"37", "3.4028235e38"}}, &FilterParams::noiseAngle, kIntMax},
        {"lowest float", {{"37", "-3.4028235e38"}}, &FilterParams::noiseAngle, kIntMin},
        {"first of two wins", {{"4", "7"}, {"4", "9"}}, &FilterParams::sharpSigma, 7},
        {"child without id ignored", {{"x", "3"}, {"4", "5"}}, &FilterParams::sharpSigma, 5},
        {"id with fraction is no id", {{"4.0", "3"}, {"4", "5"}}, &FilterParams::sharpSigma, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readFrom(valuesTree(c.children)).*c.field, c.expected) << c.what;
        // The tree holds the parameter, so only the other ids are reported.
        const std::string own = " id " + c.children.back().id;
        for (const std::string& line : takeErrorLines()) {
            EXPECT_FALSE(line.size() >= own.size()
                         && line.compare(line.size() - own.size(), own.size(), own) == 0)
                << c.what << ": " << line;
        }
    }
}

TEST_F(ParamValuesTest, ColourAndFlagsFromTreeValues)
{
    struct ColourCase
    {
        const char* value;
        QRgb expected;
    };
    // The low three bytes are red, green and blue, and the top byte is ignored: 4294967040 is
    // 0xFFFFFF00 and gives the same opaque yellow as 16776960, which is 0xFFFF00. 4294967296 needs
    // a 33rd bit, so it counts as unreadable and gives 0, which is black.
    const ColourCase colours[] = {
        {"4294967040", qRgba(255, 255, 0, 255)},
        {"16776960", qRgba(255, 255, 0, 255)},
        {"-1", qRgba(255, 255, 255, 255)},
        {"abc", qRgba(0, 0, 0, 255)},
        {"4294967296", qRgba(0, 0, 0, 255)},
        {"", qRgba(0, 0, 0, 255)},
    };
    for (const ColourCase& c : colours) {
        const QColor colour = readFrom(valuesTree({{"27", c.value}})).colorizeColor;
        EXPECT_EQ(colour.rgba(), c.expected) << c.value;
        // An invalid QColor also reports opaque black through rgba(), so only the spec tells a
        // real black from a colour that was not set.
        EXPECT_EQ(colour.spec(), QColor::Rgb) << c.value;
    }
    // The same 32 bits read as a signed number: 4294967040 - 4294967296 = -256.
    EXPECT_EQ(getIntValue(valuesTree({{"27", "4294967040"}}), 27), -256);
    EXPECT_EQ(getIntValue(valuesTree({{"27", "-1"}}), 27), -1);

    // Only "true" and "1" switch a flag on here; "2" does not, unlike in a preset option, where a
    // whole number other than zero does.
    const std::pair<const char*, bool> flags[] = {
        {"true", true}, {"1", true}, {"false", false}, {"0", false},
        {"yes", false}, {"2", false}, {"", false},
    };
    for (const auto& [value, expected] : flags) {
        EXPECT_EQ(readFrom(valuesTree({{"3", value}})).useInverting, expected) << value;
        EXPECT_EQ(getBoolValue(valuesTree({{"25", value}}), 25), expected) << value;
    }
    takeErrorLines();
}

TEST_F(ParamValuesTest, MissingParametersAreReported)
{
    const ParamTree tree = valuesTree({{"4", "12"}, {"x", "3"}});
    // A missing id gives plain zero, not the parameter's default; the default is for a node that
    // exists but has no readable value.
    EXPECT_EQ(getSliderValue(tree, 42), 0.0f);
    EXPECT_EQ(getIntValue(tree, 27), 0);
    EXPECT_FALSE(getBoolValue(tree, 3));
    // A child without a readable id stands for id -1.
    EXPECT_EQ(getIntValue(tree, -1), 3);
    // The lines come in the order of the calls. The lookup of id -1 found its child and so adds
    // none.
    EXPECT_EQ(takeErrorLines(),
              (std::vector<std::string>{"getSliderValue() failed for id 42",
                                        "getIntValue() -- not found id 27",
                                        "getBoolValue() -- not found id 3"}));

    // An unreadable value is a fallback, not an error.
    EXPECT_EQ(getSliderValue(valuesTree({{"4", "abc"}}), 4), 6.0f);
    EXPECT_EQ(getIntValue(valuesTree({{"27", "abc"}}), 27), 0);
    EXPECT_TRUE(takeErrorLines().empty());
}

TEST_F(ParamValuesTest, SliderValueOfAnIdWithoutRange)
{
    // Without a range to fall back on, the value text has no influence: a plain number, a huge one
    // and unreadable text all give the lower bound.
    for (const char* value : {"5", "1e30", "abc"}) {
        const float f = getSliderValue(valuesTree({{"99", value}}), 99);
        EXPECT_FALSE(std::isnan(f)) << value;
        EXPECT_EQ(f, paramRange(99).floatMin) << value;
    }
    // The node for id 10 exists, so the missing value gives 0 without an error line.
    EXPECT_EQ(getSliderValue(valuesTree({{"10", std::nullopt}}), 10), 0.0f);
    EXPECT_TRUE(takeErrorLines().empty());
}

TEST_F(ParamValuesTest, EmptyTreeGivesTheNotFoundRecord)
{
    FilterParams params;
    readParams(params, ParamTree());

// Expanded once for each numeric field, with #field giving its name as text. noiseAngle is left
// out by that name because its zero is stored as 0 + 90 = 90, which is checked separately below.
#define VYRO_EXPECT_ZERO(field)                                                                 \
    if (std::string(#field) != "noiseAngle") {                                                  \
        EXPECT_EQ(params.field, 0) << #field;                                                   \
    }
    VYRO_FILTER_PARAMS_NUMBERS(VYRO_EXPECT_ZERO)
#undef VYRO_EXPECT_ZERO
    EXPECT_EQ(params.noiseAngle, 90);
    EXPECT_FALSE(params.useInverting);
    EXPECT_FALSE(params.addUseInverting);
    EXPECT_FALSE(params.colorize);
    EXPECT_EQ(params.colorizeColor.rgba(), qRgba(0, 0, 0, 255));

    // The comparison covers order as well as content, so readParams must ask for each of these ids
    // once and in ascending order. Which wording is expected depends on the getter: flags, the
    // colour and sliders each report in their own way.
    std::vector<std::string> expected;
    for (int32_t id : {3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 20, 21, 22, 25, 26, 27,
                       30, 31, 32, 35, 36, 37, 40, 41, 42}) {
        if (id == 3 || id == 12 || id == 25)
            expected.push_back("getBoolValue() -- not found id " + std::to_string(id));
        else if (id == 27)
            expected.push_back("getIntValue() -- not found id 27");
        else
            expected.push_back("getSliderValue() failed for id " + std::to_string(id));
    }
    EXPECT_EQ(takeErrorLines(), expected);

    // Text that does not parse reads as the empty tree.
    for (const char* text : {"param\n{\n    id 4\n", "}", "param { id 4 value 7 } }"}) {
        // Every field must match the record read from the empty tree, so not even the readable
        // part of the text, such as id 4 with value 7, may get through.
        const FilterParams broken = readFrom(VRPC::deserialize(text));
        EXPECT_TRUE(differingFields(broken, params).empty()) << text;
    }
    takeErrorLines();
}

// The plug-in's values for the definitions as they are: every value parameter's "value",
// sliders and the angle as doubles.
TEST_F(ParamValuesTest, DefinitionsReadBackAsTheFirstPreset)
{
    QFile golden(QStringLiteral(VYRO_SERVER_TEST_GOLDEN_DIR "/param_definitions.info"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const ParamTree definitions = VRPC::deserialize(golden.readAll().toStdString());
    ASSERT_EQ(definitions.size(), 44u);

    ParamTree values;
    for (const auto& [key, definition] : definitions) {
        // Definitions without a "value" hold nothing to read back. Leaving them out takes the 44
        // definitions down to the 29 values checked below.
        const auto value = definition.get_optional<std::string>("value");
        if (!value)
            continue;
        // Adds the node for the id on its first use, so the tree ends up with one child per value
        // parameter.
        ParamTree& node = paramNode(values, VRPC::read_value<int32_t>(definition, "id", -1));
        const VRPC::ParamKind kind = VRPC::param_kind_of(definition);
        if (kind == VRPC::Kind_Slider || kind == VRPC::Kind_Angle)
            VRPC::write_value(node, "value", std::stod(*value));
        else
            node.put("value", *value);
    }
    ASSERT_EQ(values.size(), 29u);

    const FilterParams read = readFrom(values);
    // The expected record comes by another route, from the first built-in preset, so the
    // definitions and that preset must agree on every field.
    const FilterParams first = presetToParams(builtinPresets().front());
    const std::vector<std::string> diff = differingFields(read, first);
    EXPECT_TRUE(diff.empty()) << "first differing field: " << (diff.empty() ? "" : diff[0]);
    EXPECT_TRUE(sameParams(read, first));
    // An empty log shows that the definitions supplied a value node for each id that readParams
    // asks for.
    EXPECT_TRUE(takeErrorLines().empty());
}

TEST(SameParamsTest, FieldsAlwaysCompared)
{
    // These numbers count whatever the other fields hold. The five left out, such as noiseSmooth
    // and deformSeed, matter only while their step is on and have their own test below.
    int32_t FilterParams::*const numbers[] = {
        &FilterParams::sharpSigma,    &FilterParams::sharpAmount,      &FilterParams::sharpSaturation,
        &FilterParams::darkLevel,     &FilterParams::fractalRadius,    &FilterParams::fineDetail,
        &FilterParams::addSharpSigma, &FilterParams::addSharpAmount,   &FilterParams::addDarkLevel,
        &FilterParams::addFractalRadius, &FilterParams::addFineDetail, &FilterParams::brightness,
        &FilterParams::contrast,      &FilterParams::saturation,       &FilterParams::hueShiftLight,
        &FilterParams::hueShiftDark,  &FilterParams::hueShiftTotal,    &FilterParams::noiseAmount,
        &FilterParams::deformRefraction,
    };
    const FilterParams base;
    EXPECT_TRUE(sameParams(base, base));
    for (size_t i = 0; i < std::size(numbers); ++i) {
        FilterParams changed = base;
        // A step of one is enough to show that the comparison has no tolerance.
        changed.*numbers[i] += 1;
        EXPECT_FALSE(sameParams(base, changed)) << i;
        // Both argument orders are tried because the result must not depend on which record comes
        // first.
        EXPECT_FALSE(sameParams(changed, base)) << i;
    }
    for (bool FilterParams::*flag :
         {&FilterParams::useInverting, &FilterParams::addUseInverting, &FilterParams::colorize}) {
        FilterParams changed = base;
        changed.*flag = !(changed.*flag);
        EXPECT_FALSE(sameParams(base, changed));
        EXPECT_FALSE(sameParams(changed, base));
    }
}

TEST(SameParamsTest, FieldsOfStepsThatAreOff)
{
    struct Case
    {
        const char* what;
        // Applied to the first record before it is copied, so both records share this state.
        void (*setUp)(FilterParams&);
        // Applied to the copy alone, and so the only difference between the two records.
        void (*change)(FilterParams&);
        bool same;
    };
    // Each dependent field is changed once with its step off and once with it on. The angle needs
    // two conditions, a noise amount and a smoothing other than zero: with noise 40 it is ignored
    // at smooth 0 but counts at the default smooth of 20.
    const Case cases[] = {
        {"colour, colorize off", [](FilterParams&) {},
         [](FilterParams& p) { p.colorizeColor = QColor(1, 2, 3); }, true},
        {"colour, colorize on", [](FilterParams& p) { p.colorize = true; },
         [](FilterParams& p) { p.colorizeColor = QColor(1, 2, 3); }, false},
        {"amount, colorize off", [](FilterParams&) {},
         [](FilterParams& p) { p.colorizeAmount = 7; }, true},
        {"amount, colorize on", [](FilterParams& p) { p.colorize = true; },
         [](FilterParams& p) { p.colorizeAmount = 7; }, false},
        {"smooth, noise 0", [](FilterParams&) {}, [](FilterParams& p) { p.noiseSmooth = 70; },
         true},
        {"smooth, noise 40", [](FilterParams& p) { p.noiseAmount = 40; },
         [](FilterParams& p) { p.noiseSmooth = 70; }, false},
        {"angle, noise 40, smooth 0",
         [](FilterParams& p) {
             p.noiseAmount = 40;
             p.noiseSmooth = 0;
         },
         [](FilterParams& p) { p.noiseAngle = 10; }, true},
        {"angle, noise 0, smooth 20", [](FilterParams&) {},
         [](FilterParams& p) { p.noiseAngle = 10; }, true},
        {"angle, noise 40, smooth 20", [](FilterParams& p) { p.noiseAmount = 40; },
         [](FilterParams& p) { p.noiseAngle = 10; }, false},
        {"wavelen, refraction 0", [](FilterParams&) {},
         [](FilterParams& p) { p.deformWavelen = 50; }, true},
        {"seed, refraction 0", [](FilterParams&) {}, [](FilterParams& p) { p.deformSeed = 50; },
         true},
        {"wavelen, refraction 5", [](FilterParams& p) { p.deformRefraction = 5; },
         [](FilterParams& p) { p.deformWavelen = 50; }, false},
        {"seed, refraction 5", [](FilterParams& p) { p.deformRefraction = 5; },
         [](FilterParams& p) { p.deformSeed = 50; }, false},
    };
    for (const Case& c : cases) {
        FilterParams a;
        c.setUp(a);
        FilterParams b = a;
        c.change(b);
        EXPECT_EQ(sameParams(a, b), c.same) << c.what;
        EXPECT_EQ(sameParams(b, a), c.same) << c.what;
    }
}

TEST(ParamWritersTest, PutReplacesOnTheParametersNode)
{
    ParamTree tree;
    setIntParam(tree, 5, 3);
    setIntParam(tree, 5, 7);
    // The second write replaces the 3 in the same node, and "force true" also appears just once.
    EXPECT_EQ(VRPC::serialize(tree), "param\n{\n    id 5\n    value 7\n    force true\n}\n");

    setBoolParam(tree, 3, true);
    EXPECT_EQ(VRPC::serialize(tree),
              "param\n{\n    id 5\n    value 7\n    force true\n}\n"
              "param\n{\n    id 3\n    value true\n    force true\n}\n");

    ParamTree& node = paramNode(tree, 3);
    EXPECT_EQ(tree.size(), 2u);
    // Comparing addresses proves that paramNode hands out the node inside the tree, not a copy, so
    // writes through the reference reach the tree.
    EXPECT_EQ(&node, &std::next(tree.begin())->second);
}

TEST(ParamWritersTest, NodeOfAnIdIsTheFirstChildWithIt)
{
    // One child with an unreadable id, then two that share id 8, to show which of them a write
    // picks.
    ParamTree tree = valuesTree({{"x", "1"}, {"8", "2"}, {"8", "3"}});
    setIntParam(tree, 8, 4);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(std::next(tree.begin())->second.get<std::string>("value"), "4");
    EXPECT_EQ(std::next(tree.begin(), 2)->second.get<std::string>("value"), "3");
    // The id a child without one stands for.
    setBoolParam(tree, -1, false);
    // The unreadable "x" reads as -1, so the write lands on that first child and no fourth one is
    // added.
    EXPECT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree.begin()->second.get<std::string>("value"), "false");
}

} // namespace
