/*
 * Checks the text form of parameter trees: writing and reading them, typed access to values, and
 * the mapping between type words and ParamKind. Text that cannot be read yields an empty tree and
 * one line in the trace log, so the tests of bad text create an ErrorLines object before calling
 * deserialize and then look at both. kOpenings feeds two tests: one closes each text and expects a
 * clean read, the other appends something forbidden and expects a refusal at an exact line.
 */
#include "TempDir.h"

#include "VRPC/ParamTree.h"
#include "VRPC/Thunk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <string>

namespace {

using namespace Kesto::VRPC;
using Kesto::VRPC::Testing::TempDir;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Collects the trace log's error lines written while it lives, without their role prefix.
class ErrorLines {
public:
    // Members are initialised before this body runs, so log is already set, and the destructor
    // clears the path while dir and log still exist. It sets an empty path, not the earlier one,
    // so two of these objects must not overlap.
    ErrorLines() { setThunkPaths(log.c_str(), ""); }
    ~ErrorLines() { setThunkPaths("", ""); }
    std::string text() const
    {
        // If nothing was logged the file may not exist; the stream then yields no characters and
        // the result is an empty string, which the tests take as no error.
        std::ifstream in(log, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        std::string lines = content.str();
        const std::string prefix = std::string("[") + thunkRole.load() + "]: ";
        if (lines.compare(0, prefix.size(), prefix) == 0)
            lines.erase(0, prefix.size());
        return lines;
    }

private:
    // Has to stay declared before log, whose initialiser calls dir.file().
    TempDir dir;
    std::string log = dir.file("trace.log");
};

ParamTree param(std::initializer_list<std::pair<const char*, std::string>> values)
{
    ParamTree node;
    for (const auto& [key, value] : values)
        node.add(key, value);
    return node;
}

TEST(ParamTreeText, ExactTexts)
{
    ParamTree tree;
    tree.add_child(kParamNode, param({{"id", "4"}, {"value", "6"}}));
    EXPECT_EQ(serialize(tree), "param\n{\n    id 4\n    value 6\n}\n");

    EXPECT_EQ(serialize(ParamTree()), "");
    EXPECT_TRUE(deserialize("").empty());

    ParamTree button;
    button.add_child(kParamNode, param({{"id", "9"}, {"caption", ""}}));
    EXPECT_THAT(serialize(button), HasSubstr("\n    caption \"\"\n"));

    ParamTree group;
    group.add_child(kParamNode, param({{"name", "Sharp Sigma"}}));
    const std::string text = serialize(group);
    EXPECT_THAT(text, HasSubstr("    name \"Sharp Sigma\"\n"));
    EXPECT_EQ(deserialize(text).get<std::string>("param.name"), "Sharp Sigma");
}

TEST(ParamTreeText, AwkwardValuesRoundTrip)
{
    // Written bare, many of these would change the structure: a lone } closes the node, and a
    // final backslash would escape the closing quote. The NUL entry passes its length, 3 + 1 + 4 =
    // 8, because a char pointer alone would stop after nul. The 100000 braces show that the
    // nesting limit ignores braces inside a value; as bare text they are refused.
    const std::string values[] = {
        "line\nfeed",
        "say \"hi\"",
        "back\\slash",
        "tab\there",
        "semi;colon",
        "{braces}",
        "}",
        "a\\",
        std::string("nul\0byte", 8),
        "\r\v\f\a\b",
        "  padded  ",
        "#include \"/dev/zero\"",
        "; not a comment",
        "Lines|Glow|Grain",
        std::string(100000, '{'),
    };
    ParamTree tree;
    for (const auto& value : values)
        tree.add_child(kParamNode, param({{"id", "1"}, {"name", value}}));

    const ParamTree back = deserialize(serialize(tree));
    ASSERT_EQ(back.size(), std::size(values));
    size_t i = 0;
    for (const auto& [key, node] : back) {
        EXPECT_EQ(key, kParamNode);
        EXPECT_EQ(node.get<std::string>("name"), values[i]) << "value " << i;
        ++i;
    }
}

// A locale whose numbers look like "1.234,5", built here so that no installed locale is
// needed.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// The global locale is shared by the whole process, so it is saved when the fixture is constructed
// and put back in TearDown, which runs even if the test body fails.
class GlobalLocale : public ::testing::Test {
protected:
    void TearDown() override { std::locale::global(saved); }
    std::locale saved = std::locale();
};

TEST_F(GlobalLocale, NumbersAreWrittenAndReadTheSameUnderAnyGlobalLocale)
{
    auto texts = [] {
        ParamTree node;
        write_value(node, "a", 0.1);
        write_value(node, "b", 25.0);
        write_value(node, "c", 1e-5);
        write_value(node, "d", 4294967040u);
        write_value(node, "e", 123456789);
        write_value(node, "f", true);
        return serialize(node);
    };
    // Doubles get up to 17 significant digits, enough to read the same double back: 0.1 becomes
    // 0.10000000000000001, while 25.0 stays 25.
    const std::string expected = "a 0.10000000000000001\nb 25\nc 1.0000000000000001e-05\n"
                                 "d 4294967040\ne 123456789\nf true\n";
    EXPECT_EQ(texts(), expected);

    // The locale takes ownership of the facet, so it needs no delete. From here a stream using the
    // global locale would write 123456789 as 123.456.789, yet the text must not change.
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    EXPECT_EQ(texts(), expected);

    const ParamTree read = deserialize("value 0.5\nbig 1234567\n");
    EXPECT_EQ(read_value<double>(read, "value", -1.0), 0.5);
    EXPECT_EQ(read_value<int>(read, "big", -1), 1234567);
    // Even under the comma locale 0,5 is not a number, and a read without a fallback then gives an
    // empty optional.
    EXPECT_FALSE(read_value<double>(deserialize("value 0,5"), "value").has_value());
}

// Fallbacks differ from what a successful read would give, so the two cannot be confused: -7 for
// most numbers, true for the text 0. As int, 1.5 and 12x are refused but a trailing blank is
// accepted; -1 as unsigned wraps to 2^32 - 1 = 4294967295. A refused value logs nothing, hence the
// check for empty error text.
TEST(ParamTreeText, TypedReads)
{
    struct Case {
        const char* text;
        std::function<bool(const ParamTree&)> check;
        const char* what;
    };
    const Case cases[] = {
        {"value true", [](auto& t) { return read_value<bool>(t, "value", false); }, "true"},
        {"value 1", [](auto& t) { return read_value<bool>(t, "value", false); }, "1 as bool"},
        {"value 0", [](auto& t) { return !read_value<bool>(t, "value", true); }, "0 as bool"},
        {"value 1.5", [](auto& t) { return read_value<int>(t, "value", -7) == -7; }, "1.5 as int"},
        {"value \"12 \"", [](auto& t) { return read_value<int>(t, "value", -7) == 12; },
         "trailing blank"},
        {"value 12x", [](auto& t) { return read_value<int>(t, "value", -7) == -7; }, "12x"},
        {"value 4294967040",
         [](auto& t) { return read_value<uint32_t>(t, "value", 0u) == 0xFFFFFF00u; }, "colour"},
        {"value 1e400", [](auto& t) { return read_value<double>(t, "value", -7.0) == -7.0; },
         "1e400"},
        {"value -1",
         [](auto& t) { return read_value<uint32_t>(t, "value", 0u) == 4294967295u; },
         "-1 as unsigned"},
        {"other 3", [](auto& t) { return read_value<int>(t, "value", -7) == -7; }, "missing"},
        {"value 25", [](auto& t) { return read_value<double>(t, "value", 0.0) == 25.0; },
         "integer as double"},
        {"value \"Sharp Sigma\"",
         [](auto& t) { return read_value<std::string>(t, "value", "") == "Sharp Sigma"; },
         "string"},
    };
    for (const auto& c : cases) {
        ErrorLines errors;
        const ParamTree tree = deserialize(c.text);
        EXPECT_TRUE(c.check(tree)) << c.what;
        EXPECT_EQ(errors.text(), "") << c.what;
    }
}

// Texts that open a "param" node after a line which a careless scanner would end elsewhere
// than the reader does: a value whose last character is an escaped backslash, a value and a
// key holding an escaped quote beside a brace, a value continued on the next line, a NUL
// (the reader stops the line there), a value-less key closed on its own line, and a brace
// in a comment. The reader accepts each; whatever follows them must still be checked.
struct Opening {
    std::string text;
    const char* key;   // of the open node's one value
    const char* value;
};
const Opening kOpenings[] = {
    {"param\n{\n" R"(    name "a\\")" "\n", "name", R"(a\)"},
    {"param\n{\n" R"(    name "a\"}")" "\n", "name", R"(a"})"},
    {"param\n{\n" R"(    "k\" }" 1)" "\n", R"(k" })", "1"},
    {"param\n{\n" R"(    name "a\\" \)" "\n" R"(    "\"}")" "\n", "name", R"(a\"})"},
    {std::string("param\n{\n    name a") + '\0' + " \"\n", "name", "a"},
    {"param { flag }\nparam\n{\n    id 2\n", "id", "2"},
    {"param\n{\n    id 2; }\n", "id", "2"},
};

TEST(ParamTreeText, HandWrittenShapesReadCleanly)
{
    for (const Opening& o : kOpenings) {
        ErrorLines errors;
        const ParamTree tree = deserialize(o.text + "}\n");
        EXPECT_EQ(errors.text(), "") << o.text;
        ASSERT_FALSE(tree.empty()) << o.text;
        // The last node is the one under test, since one opening has a finished param { flag }
        // before it. back() and front() need a non-empty tree, which the ASSERTs around this line
        // ensure.
        const ParamTree& node = tree.back().second;
        ASSERT_EQ(node.size(), 1u) << o.text;
        EXPECT_EQ(node.front().first, o.key);
        EXPECT_EQ(node.front().second.data(), o.value);
    }
}

TEST(ParamTreeText, BadTextGivesTheErrorLineAndAnEmptyTree)
{
    const TempDir dir;
    const std::string included = dir.file("x.info");
    // The file really exists, so an include that was followed would add a node with id 66. The
    // refusal thus cannot come from a missing file.
    std::ofstream(included) << "param\n{\n    id 66\n}\n";
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "a {\n";
    const std::string include = "#include \"" + included + "\"\n";
    const std::string nested = "    value\n    {\n        x 1\n    }\n}\n";

    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"param\n{\n    id 1\n}\nparam\n{\n    id 2\n", "unmatched {"},
        {"param\n{\n    id 1\n}\n}\n", "unmatched }"},
        {"param\n{\n    name \"open\n}\n", "unexpected end of line"},
        {"#include \"/dev/zero\"\n", "(1): directive not allowed"},
        {"param\n{\n   #include \"" + included + "\"\n}\n", "(3): directive not allowed"},
        {"param { id 1 }\n\t#anything\n", "(2): directive not allowed"},
        {deep, "nesting too deep"},
        {"param\n{\n    value\n    {\n        x 1\n    }\n}\n", "(4): nesting too deep"},
        {std::string(100000, '{'), "nesting too deep"},
        // Syntax errors before a directive: the reader's own reason, at its own line, not a
        // guard's at a later one.
        {"param\n{\n" R"(    name "a" \)" "\n    x\n" + include, R"((4): expected " after \ in previous line)"},
        {"param\n{\n    id 1\n}\n}\n" + include, "(5): unmatched }"},
        {kOpenings[0].text + include, "(4): directive not allowed"},
        {kOpenings[0].text + nested, "(5): nesting too deep"},
        {kOpenings[0].text + deep, "(4): nesting too deep"},
        {kOpenings[1].text + include, "(4): directive not allowed"},
        {kOpenings[1].text + nested, "(5): nesting too deep"},
        {kOpenings[1].text + deep, "(4): nesting too deep"},
        {kOpenings[2].text + include, "(4): directive not allowed"},
        {kOpenings[2].text + nested, "(5): nesting too deep"},
        {kOpenings[3].text + include, "(5): directive not allowed"},
        {kOpenings[3].text + nested, "(6): nesting too deep"},
        {kOpenings[4].text + include, "(4): directive not allowed"},
        {kOpenings[4].text + nested, "(5): nesting too deep"},
        {kOpenings[5].text + include, "(5): directive not allowed"},
        {kOpenings[5].text + nested, "(6): nesting too deep"},
        {kOpenings[6].text + include, "(4): directive not allowed"},
        {kOpenings[6].text + nested, "(5): nesting too deep"},
    };
    for (const auto& c : cases) {
        // c refers to an element of cases, so the pointer difference is the row index. Cutting the
        // text to 60 characters keeps the huge rows out of a failure message.
        SCOPED_TRACE("row " + std::to_string(&c - cases) + ": " + c.text.substr(0, 60));
        ErrorLines errors;
        const ParamTree tree = deserialize(c.text);
        EXPECT_TRUE(tree.empty()) << c.reason;
        const std::string line = errors.text();
        EXPECT_THAT(line, StartsWith("deserialize : ptree_error caught, ")) << c.reason;
        EXPECT_THAT(line, HasSubstr(c.reason));
        EXPECT_THAT(line, EndsWith(" "));
        // The first ptree_error starts at index 14, so a search from 20 finds just a second one.
        // The logged line has no newline at its end, so counting newlines would not reveal a
        // repeated message.
        EXPECT_EQ(line.find("ptree_error", 20), std::string::npos) << "one line only";
        EXPECT_EQ(line.find('\n'), std::string::npos) << c.reason;
    }
}

// A # opens a directive at the start of a line, after optional blanks. Behind a key, bare or in
// quotes, it belongs to the value and nothing is logged.
TEST(ParamTreeText, DirectiveMarksInsideValuesAreData)
{
    const std::string text = "param\n{\n    name #1\n    caption \"#include \\\"x\\\"\"\n}\n";
    ErrorLines errors;
    const ParamTree tree = deserialize(text);
    EXPECT_EQ(errors.text(), "");
    EXPECT_EQ(tree.get<std::string>("param.name"), "#1");
    EXPECT_EQ(tree.get<std::string>("param.caption"), "#include \"x\"");
}

// Words match exactly, with case and blanks counting, so Slider and a slider with a trailing blank
// are both Kind_None. Since several words lead there, Kind_None is left out of the check back to a
// word.
TEST(ParamKinds, WordsAndTraceNames)
{
    const std::pair<const char*, ParamKind> words[] = {
        {"angle", Kind_Angle},         {"slider", Kind_Slider},     {"button", Kind_Button},
        {"startgroup", Kind_StartGroup}, {"endgroup", Kind_EndGroup}, {"checkbox", Kind_Checkbox},
        {"combobox", Kind_Combobox},   {"color", Kind_Color},       {"Slider", Kind_None},
        {"", Kind_None},               {"colour", Kind_None},       {"slider ", Kind_None},
    };
    for (const auto& [word, kind] : words) {
        ParamTree node;
        node.put(kKeyType, word);
        EXPECT_EQ(param_kind_of(node), kind) << '"' << word << '"';
        if (kind != Kind_None) {
            EXPECT_EQ(param_kind_word(kind), word);
        }
    }
    // The kinds' numbers are pinned at both ends, 1 and 8; 9 and -1 below lie just outside or
    // beyond and give (unknown).
    EXPECT_EQ(static_cast<int>(Kind_Angle), 1);
    EXPECT_EQ(static_cast<int>(Kind_Color), 8);
    EXPECT_EQ(param_kind_of(ParamTree()), Kind_None);
    EXPECT_EQ(param_kind_word(Kind_None), "(unknown)");
    EXPECT_EQ(param_kind_word(9), "(unknown)");
    EXPECT_EQ(param_kind_word(-1), "(unknown)");
}

TEST(ParamTreeText, DefinitionsShapeRoundTripsWithTypedValues)
{
    ParamTree tree;
    ParamTree slider;
    write_value(slider, kKeyId, 12);
    write_value(slider, kKeyType, param_kind_word(Kind_Slider));
    write_value(slider, kKeyName, "Glow Radius");
    write_value(slider, kKeyMin, 0);
    write_value(slider, kKeyMax, 100);
    write_value(slider, kKeyValue, 37.5);
    write_value(slider, kKeySupervise, true);
    tree.add_child(kParamNode, slider);
    ParamTree colour;
    write_value(colour, kKeyId, 30);
    write_value(colour, kKeyType, "color");
    // Unsigned matters here: 0xFFFFFF00 has to be written as 4294967040, while the same bits in a
    // signed 32-bit int would read -256.
    write_value(colour, kKeyValue, 0xFFFFFF00u);
    tree.add_child(kParamNode, colour);

    const std::string text = serialize(tree);
    EXPECT_THAT(text, HasSubstr("    value 4294967040\n"));
    const ParamTree back = deserialize(text);
    ASSERT_EQ(back.size(), 2u);
    const ParamTree& first = back.front().second;
    EXPECT_EQ(param_kind_of(first), Kind_Slider);
    EXPECT_EQ(read_value<int>(first, kKeyId, 0), 12);
    EXPECT_EQ(read_value<std::string>(first, kKeyName, ""), "Glow Radius");
    EXPECT_EQ(read_value<double>(first, kKeyValue, 0.0), 37.5);
    EXPECT_TRUE(read_value<bool>(first, kKeySupervise, false));
    // This key was not written, and reading it without a fallback tells that apart from a stored
    // false.
    EXPECT_FALSE(read_value<bool>(first, kKeyHidden).has_value());
    EXPECT_EQ(read_value<uint32_t>(back.back().second, kKeyValue, 0u), 0xFFFFFF00u);
}

} // namespace
