/*
 * Checks how the parameter definitions that the server sends as text turn into OFX parameters on a
 * test host, from types, defaults and limits to parents and flags. A test chooses the definitions
 * or the server mode first, then loads the plug-in, describes it and reads the host's descriptor
 * or an instance back. The "message=3" lines in the server's log count how often the definitions
 * were requested. One request serves all hosts in the process, even when it fails.
 */
#include "tests/ofx/PluginServerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

// Gives the further hosts in these tests the plug-in to describe; the load made through the
// fixture's host serves them too.
extern "C" OfxPlugin* OfxGetPlugin(int nth);

using namespace Kesto::OFXTest;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class HostParamsTest : public PluginServerTest {
protected:
    // The definitions must be set before the load. The steps use EXPECT because GoogleTest's
    // ASSERT macros cannot return from a function that has a result, so a failed step is reported
    // and the next one still runs.
    std::vector<Param*> describeWith(const std::string& definitions)
    {
        setDefinitions(definitions);
        EXPECT_EQ(host.load(), kOfxStatOK);
        EXPECT_EQ(host.describe(), kOfxStatOK);
        EXPECT_EQ(host.describeInContext(), kOfxStatOK);
        return host.descriptor().params().params();
    }

    // Gives null for a name that was not defined, which the tests use to show that a definition
    // produced no parameter.
    Param* param(const std::string& name) { return host.descriptor().params().find(name); }
};

// Only types that occur get an entry, so at() on the result throws for a missing type and fails
// the test.
std::map<std::string, int> countByType(const std::vector<Param*>& params)
{
    std::map<std::string, int> counts;
    for (const Param* p : params)
        ++counts[p->type()];
    return counts;
}

// One definition per case of the table below, in the INFO text the server writes.
const char kTableDefinitions[] = R"(param
{
    type button
    caption Press
    name "No id"
}
param
{
    id 1
    type startgroup
    name "First group"
}
param
{
    id 2
    type combobox
    name "Def one"
    def 1
    values "x|y"
}
param
{
    id 3
    type combobox
    name "Def zero"
    def 0
    values "x|y"
}
param
{
    id 4
    type combobox
    name "No def"
    values "x|y"
}
param
{
    id 5
    type combobox
    name Pieces
    def 9
    values "a||b|"
}
param
{
    id 6
    type color
    name Colour
    def 4294967040
}
param
{
    id 7
    type endgroup
}
param
{
    id 8
    type startgroup
    name "Second group"
}
param
{
    id 9
    type angle
    name Angle
    def 45
}
param
{
    id 10
    type Slider
    name Unknown
}
param
{
    id 11
    type slider
    name Replaced
}
param
{
    id 11
    type checkbox
    name Replacement
    def true
}
param
{
    id 12
    type slider
    name Backwards
    min 10
    max 1
    def 5
}
)";

} // namespace

TEST_F(HostParamsTest, ServerDefinitionsGiveTheHostParameters)
{
    const std::vector<Param*> params = describeWith(real_definitions());
    ASSERT_EQ(params.size(), 38u);
    EXPECT_EQ(params[0]->name(), "about");
    EXPECT_THAT(params[0]->props().strings(kOfxPropLabel), ElementsAre("About Kesto Vyro Video"));
    EXPECT_THAT(params[0]->props().strings(kOfxPropIcon), ElementsAre("kesto-normal.svg"));
    const auto counts = countByType(params);
    EXPECT_EQ(counts.at(kOfxParamTypeGroup), 7);
    EXPECT_EQ(counts.at(kOfxParamTypePushButton), 2); // "about" and the seed button
    // Of the 38 parameters, 7 are groups and 2 are buttons, which leaves 29 that hold a value.
    EXPECT_EQ(params.size() - 7 - 2, 29u);
    // Every parameter after the preset choice sits in a group.
    for (const Param* p : params) {
        if (p->name() == "about" || p->name() == "P_1" || p->type() == kOfxParamTypeGroup)
            continue;
        EXPECT_THAT(p->props().strings(kOfxParamPropParent), ElementsAre(testing::StartsWith("P_"))) << p->name();
    }
    // Preset choice: "def 2" in the text is the host's index 1.
    EXPECT_THAT(param("P_1")->props().integers(kOfxParamPropDefault), ElementsAre(1));
    EXPECT_EQ(param("P_1")->choiceCount(), 68);

    // Described again: nothing is asked again.
    TestHost other;
    // This host is neither loaded nor given the plain describe action, yet it gets the full set,
    // because the definitions are kept for the process and not for one host.
    other.usePlugin(OfxGetPlugin(0));
    EXPECT_EQ(other.describeInContext(), kOfxStatOK);
    EXPECT_EQ(other.descriptor().params().params().size(), 38u);
    EXPECT_EQ(serverLines("message=3"), 1);
}

TEST_F(HostParamsTest, ConcurrentDescribesFetchOnce)
{
    // Loading once up front leaves the fetch of the definitions as the only thing the threads
    // compete for.
    ASSERT_EQ(host.load(), kOfxStatOK);
    std::vector<std::unique_ptr<TestHost>> hosts;
    for (int i = 0; i < 8; ++i) {
        hosts.push_back(std::make_unique<TestHost>());
        hosts.back()->usePlugin(OfxGetPlugin(0));
    }
    std::vector<std::thread> threads;
    // The lambda holds a reference to an element of the vector, which stays valid because the
    // vector no longer grows once threads run.
    for (auto& h : hosts)
        threads.emplace_back([&h] { EXPECT_EQ(h->describeInContext(), kOfxStatOK); });
    // All threads are joined before any descriptor is read, so the checks below do not race with a
    // describe.
    for (std::thread& t : threads)
        t.join();
    for (auto& h : hosts)
        EXPECT_EQ(h->descriptor().params().params().size(), 38u);
    EXPECT_EQ(serverLines("message=3"), 1);
}

TEST_F(HostParamsTest, FailedFetchDefinesOnlyAboutAndIsNotRepeated)
{
    // Makes the server answer the request for definitions with type 262 where 261 is expected. The
    // describe still succeeds, with the plug-in's own button as the only parameter.
    setMode("normal,setup-type=262");
    ASSERT_EQ(host.load(), kOfxStatOK);
    ASSERT_EQ(host.describeInContext(), kOfxStatOK);
    ASSERT_EQ(host.descriptor().params().params().size(), 1u);
    EXPECT_THAT(trace(), HasSubstr("[M]: Reply on M2S_ParamsSetup: 262, expected S2M_ParamStr (261)\n"));

    TestHost other;
    other.usePlugin(OfxGetPlugin(0));
    EXPECT_EQ(other.describeInContext(), kOfxStatOK);
    EXPECT_EQ(other.descriptor().params().params().size(), 1u);
    // The failure is remembered like a success: the second host gets the same single parameter and
    // the count stays at one.
    EXPECT_EQ(serverLines("message=3"), 1);
}

TEST_F(HostParamsTest, MalformedDefinitionsDefineOnlyAbout)
{
    // The closing brace is missing, so the text as a whole is rejected and the slider that was
    // already complete up to there is not defined either.
    const std::vector<Param*> params = describeWith("param\n{\n    id 1\n    type slider\n");
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0]->name(), "about");
    EXPECT_THAT(trace(), HasSubstr("deserialize : ptree_error caught"));
}

TEST_F(HostParamsTest, DefinitionTable)
{
    describeWith(kTableDefinitions);
    // Dereferences the result of param() unchecked, so the name has to exist; P_-1 is asserted
    // first for that reason.
    auto props = [&](const char* name) -> const PropertySet& { return param(name)->props(); };

    // Without an id: stored under -1 and defined first; a button takes its caption.
    ASSERT_NE(param("P_-1"), nullptr);
    EXPECT_THAT(props("P_-1").strings(kOfxPropLabel), ElementsAre("Press"));
    // A group before the first value parameter does not say the plug-in may write.
    EXPECT_EQ(props("P_1").dimensionOf(kOfxParamPropPluginMayWrite), 0);
    EXPECT_THAT(props("P_1").strings(kOfxParamPropParent), ElementsAre(""));

    // In the text "def" counts from 1, while the host's index counts from 0: 1 becomes 0. A 0 or a
    // missing value also ends at 0, and 9 with four options ends at the last index, 3. Splitting
    // "a||b|" keeps the empty pieces, the one after the final bar included, which gives those four
    // options.
    struct ChoiceRow {
        const char* name;
        int def;
        std::vector<std::string> options;
    } choices[] = {
        {"P_2", 0, {"x", "y"}},
        {"P_3", 0, {"x", "y"}},
        {"P_4", 0, {"x", "y"}},
        {"P_5", 3, {"a", "", "b", ""}},
    };
    for (const ChoiceRow& row : choices) {
        EXPECT_EQ(param(row.name)->type(), kOfxParamTypeChoice) << row.name;
        EXPECT_THAT(props(row.name).integers(kOfxParamPropDefault), ElementsAre(row.def)) << row.name;
        EXPECT_EQ(props(row.name).strings(kOfxParamPropChoiceOption), row.options) << row.name;
        EXPECT_THAT(props(row.name).strings(kOfxParamPropParent), ElementsAre("P_1")) << row.name;
        EXPECT_THAT(props(row.name).integers(kOfxParamPropPluginMayWrite), ElementsAre(1)) << row.name;
    }

    EXPECT_EQ(param("P_6")->type(), kOfxParamTypeRGB);
    // 4294967040 is 0xFFFFFF00. The lower three bytes are red FF, green FF and blue 00, each
    // scaled to the range 0 to 1, which gives 1, 1, 0; the top byte does not show in the result.
    EXPECT_THAT(props("P_6").numbers(kOfxParamPropDefault), ElementsAre(1.0, 1.0, 0.0));

    // A group after the first value parameter: may-write sticks; it has no parent.
    EXPECT_EQ(param("P_7"), nullptr);
    EXPECT_THAT(props("P_8").integers(kOfxParamPropPluginMayWrite), ElementsAre(1));
    EXPECT_THAT(props("P_8").strings(kOfxParamPropParent), ElementsAre(""));

    EXPECT_EQ(param("P_9")->type(), kOfxParamTypeDouble);
    EXPECT_THAT(props("P_9").strings(kOfxParamPropDoubleType), ElementsAre("OfxParamDoubleTypeAngle"));
    EXPECT_THAT(props("P_9").numbers(kOfxParamPropDefault), ElementsAre(45.0));
    // The definition of P_9 names no limits, so an angle gets -180 to 180, both as hard limits and
    // as display limits.
    for (const char* limit : {kOfxParamPropMin, kOfxParamPropDisplayMin})
        EXPECT_THAT(props("P_9").numbers(limit), ElementsAre(-180.0)) << limit;
    for (const char* limit : {kOfxParamPropMax, kOfxParamPropDisplayMax})
        EXPECT_THAT(props("P_9").numbers(limit), ElementsAre(180.0)) << limit;
    // The text never closes this group; its members get their parent all the same.
    EXPECT_THAT(props("P_9").strings(kOfxParamPropParent), ElementsAre("P_8"));

    // A kind word is matched exactly.
    EXPECT_EQ(param("P_10"), nullptr);
    // "Slider" with a capital S yields type 0. The definition is skipped with this trace line, and
    // the ones after it are still handled.
    EXPECT_THAT(trace(), HasSubstr("[M]: Unexpected pdef.s_type = 0, id = 10\n"));
    // A later definition of an id replaces the earlier one.
    EXPECT_EQ(param("P_11")->type(), kOfxParamTypeBoolean);
    EXPECT_THAT(props("P_11").strings(kOfxPropLabel), ElementsAre("Replacement"));
    EXPECT_THAT(props("P_11").integers(kOfxParamPropDefault), ElementsAre(1));
    // Limits are passed on as they are.
    EXPECT_THAT(props("P_12").strings(kOfxParamPropDoubleType), ElementsAre("OfxParamDoubleTypePlain"));
    // A minimum of 10 above a maximum of 1 is neither swapped nor corrected, and the default of 5
    // is not moved into any range.
    EXPECT_THAT(props("P_12").numbers(kOfxParamPropMin), ElementsAre(10.0));
    EXPECT_THAT(props("P_12").numbers(kOfxParamPropMax), ElementsAre(1.0));
    EXPECT_THAT(props("P_12").numbers(kOfxParamPropDisplayMax), ElementsAre(1.0));
    EXPECT_THAT(props("P_12").numbers(kOfxParamPropDefault), ElementsAre(5.0));
}

TEST_F(HostParamsTest, CreateInstanceEnablesWhatIsNeitherHiddenNorDisabled)
{
    setDefinitions("param\n{\n    id 2\n    type slider\n    name Shown\n}\n"
                   "param\n{\n    id 3\n    type slider\n    name Hidden\n    hidden true\n}\n"
                   "param\n{\n    id 4\n    type checkbox\n    name Disabled\n    disabled true\n}\n"
                   "param\n{\n    id 5\n    type endgroup\n}\n");
    ASSERT_EQ(host.load(), kOfxStatOK);
    ASSERT_EQ(host.describeInContext(), kOfxStatOK);
    // The descriptor says disabled; the instance must be enabled by the plug-in.
    host.descriptor().params().find("P_2")->props().setInt(kOfxParamPropEnabled, 0, 0);
    Effect* instance = host.createInstance();
    ASSERT_NE(instance, nullptr);
    // Reads from the instance and not from the descriptor, since enabling is done when the
    // instance is created.
    auto enabled = [&](const char* name) {
        return instance->params().find(name)->props().integer(kOfxParamPropEnabled);
    };
    EXPECT_EQ(enabled("P_2"), 1);
    EXPECT_EQ(enabled("P_3"), 0);
    EXPECT_EQ(enabled("P_4"), 0);
    // A hidden parameter shows up on the instance as disabled only; its secret property stays 0.
    EXPECT_EQ(instance->params().find("P_3")->props().integer(kOfxParamPropSecret), 0);
}
