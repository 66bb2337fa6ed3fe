/*
 * Checks both directions of parameter traffic between host and server: which id an edit sends, and
 * which of the server's answers end up in the host's parameters. The tests use an instance built
 * from kDefinitions; edits go in through the test host, and results are read from the server log,
 * the parameter events, the trace or the last values text. A test has to call setChanges before
 * the edit that should receive those answers.
 */
#include "tests/ofx/PluginServerFixture.h"

#include "ofx/ParamChanges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale>

using namespace Kesto::OFXTest;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Supervised: 2 (slider), 4 (choice), 6 (colour), 7 (checkbox), 8, 9 and 10 (sliders),
// 12. Not supervised: 3.
const char kDefinitions[] = R"(param
{
    id 2
    type slider
    name Two
    supervise true
    def 10
}
param
{
    id 3
    type slider
    name Three
    def 10
}
param
{
    id 4
    type combobox
    name Four
    supervise true
    def 1
    values "a|b|c|d"
}
param
{
    id 6
    type color
    name ""
    supervise true
    def 4294967040
}
param
{
    id 7
    type checkbox
    name Seven
    supervise true
}
param
{
    id 8
    type slider
    name Eight
    supervise true
    def 10
}
param
{
    id 9
    type slider
    name Nine
    supervise true
    def 10
}
param
{
    id 10
    type slider
    name Ten
    supervise true
    def 10
}
param
{
    id 12
    type slider
    name Twelve
    supervise true
}
)";

class ParamChangesTest : public PluginServerTest {
protected:
    void SetUp() override
    {
        PluginServerTest::SetUp();
        // Replaces the definitions that the base SetUp installed. This has to precede
        // loadAndCreate, which describes the plug-in and creates the instance from them.
        setDefinitions(kDefinitions);
        instance = loadAndCreate();
        ASSERT_NE(instance, nullptr);
    }

    // Keeps the order of the log, so a caller can note the count before an edit and later take the
    // lines after it.
    std::vector<std::string> changedLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : serverLog()) {
            if (line.rfind("changed=", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    Param* param(const char* name) { return instance->params().find(name); }

    Effect* instance = nullptr;
};

// Decimal comma, whatever locales the machine has.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

TEST_F(ParamChangesTest, EditsSendTheirIdOrMinusOneForABlock)
{
    struct Row {
        const char* what;
        bool block;
        std::vector<std::string> edits;
        std::vector<std::string> sent;
    } rows[] = {
        {"block with no edit", true, {}, {"changed=-1"}},
        {"block with one supervised edit", true, {"P_2"}, {"changed=2"}},
        {"block with two edits", true, {"P_2", "P_3"}, {"changed=-1"}},
        {"block with one unsupervised edit", true, {"P_3"}, {}},
        {"unsupervised edit", false, {"P_3"}, {}},
        {"supervised edit", false, {"P_7"}, {"changed=7"}},
        {"id 0 is always sent", false, {"P_0"}, {"changed=0"}},
        {"digits end the number", false, {"P_12x"}, {"changed=12"}},
        {"no number", false, {"P_", "P_x", "Q_2", "P_-3"}, {}},
    };
    for (const Row& row : rows) {
        // The log grows over all rows, so each row compares only the lines added after this count.
        const size_t before = changedLines().size();
        if (row.block) {
            ASSERT_EQ(host.beginInstanceChanged(instance), kOfxStatOK);
        }
        for (const std::string& edit : row.edits)
            EXPECT_EQ(host.instanceChanged(instance, edit), kOfxStatOK) << row.what;
        if (row.block) {
            EXPECT_EQ(host.endInstanceChanged(instance), kOfxStatOK) << row.what;
        }
        const std::vector<std::string> all = changedLines();
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), row.sent) << row.what;
    }
    // Other reasons and types are not edits.
    const size_t before = changedLines().size();
    host.instanceChanged(instance, "P_2", "OfxChangePluginEdited");
    host.instanceChanged(instance, "P_2", kOfxChangeUserEdited, "OfxTypeClip");
    EXPECT_EQ(changedLines().size(), before);
}

TEST_F(ParamChangesTest, AnswersAreWrittenBackInOneEditBlock)
{
    // The sliders start at 10. Id 2 moves by 0.00005 and is not written, id 8 moves by the same
    // amount but is forced, and id 9 moves by 0.0001, which is enough. The colour of id 6 goes
    // from 0xFFFFFF00 to 0x00FFFF00, so its red, green and blue stay equal.
    setChanges(R"(param
{
    id 2
    value 10.00005
}
param
{
    id 8
    value 10.00005
    force true
}
param
{
    id 9
    value 10.0001
}
param
{
    id 4
    value 3
}
param
{
    id 6
    value 16776960
}
param
{
    id 99
    value 1
}
param
{
    id 10
    hidden true
}
param
{
    id 7
    value maybe
    force maybe
}
param
{
    id 12
    value 2
}
)");
    // Gives the flag a known 0, so the checks below show that a hidden answer disables P_10 and
    // leaves its secret flag alone.
    param("P_10")->props().setInt(kOfxParamPropSecret, 0, 0);
    ASSERT_EQ(host.instanceChanged(instance, "P_2"), kOfxStatOK);

    const std::vector<ParamEvent> events = instance->params().events();
    ASSERT_GE(events.size(), 2u);
    // With the begin event first and the end event last, every write lies inside the block.
    EXPECT_EQ(events.front().kind, ParamEvent::EditBegin);
    EXPECT_EQ(events.front().name, "callback");
    EXPECT_EQ(events.back().kind, ParamEvent::EditEnd);
    std::vector<std::string> written;
    for (const ParamEvent& e : events) {
        if (e.kind == ParamEvent::Set)
            written.push_back(e.name);
    }
    // 2: a change below the threshold; 6: only alpha differs; 7: "maybe" is no value.
    EXPECT_THAT(written, ElementsAre("P_8", "P_9", "P_4", "P_12"));
    // Choices count from 1 in the server's text and from 0 in the host, so the answer 3 becomes 2.
    EXPECT_THAT(param("P_4")->value(), ElementsAre(2.0));
    EXPECT_THAT(param("P_9")->value(), ElementsAre(10.0001));
    EXPECT_THAT(param("P_12")->value(), ElementsAre(2.0));
    EXPECT_EQ(param("P_10")->props().integer(kOfxParamPropEnabled), 0);
    EXPECT_EQ(param("P_10")->props().integer(kOfxParamPropSecret), 0);
    EXPECT_EQ(param("P_2")->props().integer(kOfxParamPropEnabled), 1);
    // The unknown id is traced and skipped; the answers after it still apply, as P_12 shows.
    EXPECT_THAT(trace(), HasSubstr("[M]: parse_changes() : id 99 not found in params_def\n"));
}

TEST_F(ParamChangesTest, NoOrMalformedAnswerChangesNothing)
{
    // The second answer has a readable id but no closing brace. Neither one may produce an event,
    // not even an empty edit block.
    for (const char* answer : {"", "param\n{\n    id 2\n"}) {
        setChanges(answer);
        EXPECT_EQ(host.instanceChanged(instance, "P_2"), kOfxStatOK);
        EXPECT_THAT(instance->params().events(), testing::IsEmpty()) << answer;
    }
}

TEST_F(ParamChangesTest, ValuesTextCarriesEveryValueByItsKind)
{
    param("P_6")->setValue({1.0, 0.5, 0.0});
    param("P_3")->setValue({0.1});
    param("P_7")->setValue({1.0});
    param("P_4")->setValue({2.0});
    const std::string expected = Kesto::OFX::collectParamValues(instance->handle(), -1.0);
    EXPECT_THAT(expected, HasSubstr("param\n{\n    id 3\n    value 0.10000000000000001\n}\n"));
    EXPECT_THAT(expected, HasSubstr("param\n{\n    id 4\n    value 3\n}\n"));
    // The colour is packed as alpha, red, green, blue with alpha 255. The green 0.5 gives 127.5,
    // rounded to 128, so the number is 0xFFFF8000.
    EXPECT_THAT(expected, HasSubstr("param\n{\n    id 6\n    value 4294934528\n}\n"));
    EXPECT_THAT(expected, HasSubstr("param\n{\n    id 7\n    value true\n}\n"));

    // What the server gets with an edit is the same text, also under a decimal comma.
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    ASSERT_EQ(host.instanceChanged(instance, "P_7"), kOfxStatOK);
    const std::string atTime = Kesto::OFX::collectParamValues(instance->handle(), 3.0);
    // Put back before the checks, because the global locale belongs to the whole process.
    std::locale::global(old);
    const std::string sent = lastValuesText();
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(atTime, expected);
}

TEST_F(ParamChangesTest, ParametersTheHostDoesNotKnowAreSkipped)
{
    Effect* other = host.createInstance();
    ASSERT_NE(other, nullptr);
    // A host that lost a parameter: the values text goes without it.
    Kesto::OFXTest::Effect bare(&host, true, &host.violations());
    // The bare effect was given no parameters, so every lookup fails and no block is written.
    const std::string text = Kesto::OFX::collectParamValues(bare.handle(), -1.0);
    EXPECT_EQ(text, "");
    // The brackets hold the name from the definitions; P_6 has an empty one there and is shown as
    // <noname>.
    EXPECT_THAT(trace(), HasSubstr("[M]: paramGetHandle() return 3 for P_6 [<noname>]\n"));
    EXPECT_THAT(trace(), HasSubstr("[M]: paramGetHandle() return 3 for P_2 [Two]\n"));
}
