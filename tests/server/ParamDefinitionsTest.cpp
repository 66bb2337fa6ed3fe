/*
 * Pins down the parameter definitions: their exact text, the shape of the nodes, the numeric
 * ranges and the functions that write single parameters. The tree from buildParamDefinitions is
 * compared as text and then walked node by node, so a change in wording and a change in structure
 * are reported separately. Key order counts throughout, because serializing keeps it. The built-in
 * presets affect just the choices of the preset list, which is tested with a substitute list.
 */
#include "server/paramdefs.h"
#include "server/presets/presets.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;
using Kesto::VRPC::ParamTree;

namespace {

std::string goldenText()
{
    QFile file(QStringLiteral(VYRO_SERVER_TEST_GOLDEN_DIR "/param_definitions.info"));
    // A failed open is reported here with the path, but reading goes on and gives an empty text,
    // which the caller's size check then stops on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll().toStdString();
}

// A final newline adds no empty line: "a\nb\n" gives "a" and "b". Empty lines in between are kept.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Without another newline, end is npos and the count becomes huge; substr cuts it to what
        // is left of the text.
        result.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result;
}

// Keys come in stored order, so comparing the result checks their sequence as well as their
// presence.
std::vector<std::string> keysOf(const ParamTree& node)
{
    std::vector<std::string> keys;
    for (const auto& child : node)
        keys.push_back(child.first);
    return keys;
}

TEST(ParamDefinitionsTest, TextEqualsTheGoldenFile)
{
    const std::string golden = goldenText();
    ASSERT_EQ(golden.size(), 5331u);
    const std::string text = VRPC::serialize(buildParamDefinitions());
    EXPECT_EQ(text, golden);
    // A readable first difference when the whole-text comparison fails.
    const std::vector<std::string> got = lines(text);
    const std::vector<std::string> want = lines(golden);
    // Stops at the shorter text to stay within both vectors; a difference in length alone is
    // caught by the full comparison above.
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        if (got[i] != want[i]) {
            ADD_FAILURE() << "line " << i + 1 << ": '" << got[i] << "' instead of '" << want[i]
                          << "'";
            // One added or missing line shifts those after it, so later differences would say
            // little.
            break;
        }
    }
}

TEST(ParamDefinitionsTest, NodesByKind)
{
    const ParamTree tree = buildParamDefinitions();
    ASSERT_EQ(tree.size(), 44u);
    // Ids must run from 1 to 44 without gaps, in the order of the tree.
    int32_t expectedId = 1;
    for (const auto& [key, node] : tree) {
        const std::string where = "id " + std::to_string(expectedId);
        EXPECT_EQ(key, "param") << where;
        // The fallback of -1 matches no expected id, so a node without an id fails.
        EXPECT_EQ(VRPC::read_value<int32_t>(node, "id", -1), expectedId) << where;
        EXPECT_TRUE(node.data().empty()) << where;
        switch (VRPC::param_kind_of(node)) {
        // The end of a group writes its type before its id, while the start of one writes its type
        // last.
        case VRPC::Kind_EndGroup:
            EXPECT_EQ(keysOf(node), (std::vector<std::string>{"type", "id"})) << where;
            break;
        case VRPC::Kind_StartGroup:
            EXPECT_EQ(keysOf(node), (std::vector<std::string>{"id", "name", "type"})) << where;
            break;
        case VRPC::Kind_None:
            ADD_FAILURE() << where << " has no kind";
            break;
        default:
            // Flags that are not set must have no key at all, rather than a key with the value
            // false.
            EXPECT_EQ(node.get<std::string>("supervise"), "true") << where;
            EXPECT_FALSE(node.get_child_optional("disabled")) << where;
            EXPECT_FALSE(node.get_child_optional("hidden")) << where;
            EXPECT_FALSE(node.get_child_optional("force")) << where;
            break;
        }
        ++expectedId;
    }
    int32_t groupEnds = 0;
    for (const auto& [key, node] : tree)
        groupEnds += VRPC::param_kind_of(node) == VRPC::Kind_EndGroup;
    EXPECT_EQ(groupEnds, 7);
}

TEST(ParamDefinitionsTest, FallbackListChangesOnlyTheChoices)
{
    // A path that does not exist makes the loader return its one-entry fallback list. The callback
    // ignores whatever it is given.
    const XmlTools::PresetList fallback = loadBuiltinPresets(
        QStringLiteral("/nonexistent/presets"), [](QWidget*, const QString&) {});
    ASSERT_EQ(fallback.size(), 1u);

    const std::vector<std::string> builtin = lines(VRPC::serialize(buildParamDefinitions()));
    const std::vector<std::string> withFallback =
        lines(VRPC::serialize(buildParamDefinitions(fallback)));
    // Equal line counts make the comparison by index below meaningful and keep it in bounds.
    ASSERT_EQ(withFallback.size(), builtin.size());
    int changed = 0;
    for (size_t i = 0; i < builtin.size(); ++i) {
        if (builtin[i] == withFallback[i])
            continue;
        ++changed;
        // Custom comes first and is not part of the preset list, so a single preset gives two
        // choices.
        EXPECT_EQ(withFallback[i], "    values Custom|Default") << "line " << i + 1;
    }
    EXPECT_EQ(changed, 1);
}

TEST(ParamRangeTest, Table)
{
    struct Case
    {
        int32_t id;
        int32_t intMin;
        int32_t intMax;
        float def;
    };
    // The zero rows are ids without a numeric range, among them 0, a negative id and ids past the
    // last parameter: these give an empty range, not an error.
    const Case cases[] = {
        {4, 1, 100, 6},       {13, 1, 100, 20},      {26, 1, 100, 50},   {5, 0, 100, 25},
        {6, 0, 100, 20},      {7, 0, 100, 15},       {9, 0, 100, 10},    {14, 0, 100, 25},
        {15, 0, 100, 10},     {17, 0, 100, 15},      {35, 0, 100, 0},    {36, 0, 100, 20},
        {40, 0, 100, 0},      {8, 2, 25, 5},         {16, 2, 25, 3},     {20, -100, 100, 0},
        {21, -100, 100, 0},   {22, -100, 100, 0},    {30, -180, 180, 0}, {31, -180, 180, 0},
        {32, -180, 180, 0},   {37, -180, 180, -45},  {41, 5, 100, 15},   {42, 0, 9999, 0},
        {0, 0, 0, 0},         {1, 0, 0, 0},          {3, 0, 0, 0},       {10, 0, 0, 0},
        {27, 0, 0, 0},        {43, 0, 0, 0},         {44, 0, 0, 0},      {45, 0, 0, 0},
        {99, 0, 0, 0},        {-1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ParamRange r = paramRange(c.id);
        EXPECT_EQ(r.intMin, c.intMin) << c.id;
        EXPECT_EQ(r.intMax, c.intMax) << c.id;
        EXPECT_EQ(r.floatMin, float(c.intMin)) << c.id;
        EXPECT_EQ(r.floatMax, float(c.intMax)) << c.id;
        EXPECT_EQ(r.def, c.def) << c.id;
    }
}

// The offset from the range's low end is what is rounded, so below zero halves go upward.
TEST(ParamRangeTest, MappingRoundsTheOffsetHalvesAwayFromZero)
{
    const ParamRange hue = paramRange(30);
    // With a low end of -180, -2.5 has the offset 177.5, which rounds to 178 and gives -2, while
    // -2.51 gives 177.49, then 177 and -3. Values outside the range are not clamped to it: -180.5
    // becomes -181. Results too large for the integer type stop at its limits.
    const std::pair<float, int32_t> cases[] = {
        {2.5f, 3}, {-2.5f, -2}, {2.49f, 2}, {-2.51f, -3}, {0.0f, 0}, {-180.0f, -180},
        {-180.4f, -180}, {-180.5f, -181},
        {1e30f, 2147483647}, {-1e30f, -2147483647 - 1},
    };
    for (const auto& [value, mapped] : cases)
        EXPECT_EQ(mapToIntRange(hue, value), mapped) << value;
    // An empty range maps every input here to its low end, 0.
    EXPECT_EQ(mapToIntRange(ParamRange{}, 5.0f), 0);
}

TEST(ParamDefinitionsTest, WritersKeepKeyOrderAndTypes)
{
    ParamTree tree;
    // The arguments after the name are default, value, minimum and maximum, but the text lists the
    // value last. Flags are written in a fixed order whatever the order in the expression, and a
    // null name becomes an empty one.
    put_slider_param(tree, 7, nullptr, 1, 2, -3, 4, ParamFlag_Disabled | ParamFlag_Supervise
                         | ParamFlag_Hidden | ParamFlag_Force);
    put_angle_param(tree, 8, "A b", 0, -45.5f, 10.0f);
    put_button_param(tree, 9, "", nullptr, 0);
    // Colours are written as unsigned decimals, so 0xFFFFFF00 appears as 4294967040.
    put_color_param(tree, 10, "c", 0xFFFFFF00u, 0x00000001u, ParamFlag_Force);
    // A null list of choices is written as an empty string, and the value 3 is kept without being
    // checked against it.
    put_combobox_param(tree, 11, "d", 1, 3, nullptr, 0);
    EXPECT_EQ(VRPC::serialize(tree),
              "param\n{\n    id 7\n    name \"\"\n    disabled true\n    hidden true\n"
              "    supervise true\n    force true\n    type slider\n    def 1\n    min -3\n"
              "    max 4\n    value 2\n}\n"
              "param\n{\n    id 8\n    name \"A b\"\n    type angle\n    def -45.5\n"
              "    value 10\n}\n"
              "param\n{\n    id 9\n    name \"\"\n    type button\n    caption \"\"\n}\n"
              "param\n{\n    id 10\n    name c\n    force true\n    type color\n"
              "    def 4294967040\n    value 1\n}\n"
              "param\n{\n    id 11\n    name d\n    type combobox\n    def 1\n    value 3\n"
              "    values \"\"\n}\n");
}

} // namespace
