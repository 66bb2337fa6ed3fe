/*
 * Drives the plug-in's exported functions and its entry point through a test host, and checks what
 * they set, return and trace. An instance needs a fixed order of calls: the host is set or loaded
 * first, then come describe, describeInContext and createInstance. The plug-in keeps its host, the
 * fetched suites, the trace paths and the alert sink for the whole process, so the fixture and the
 * tests outside it reset what they depend on.
 */
#include "tests/ofx/TestSupport.h"
#include "tools/ofx_test_host/Suites.h"
#include "tools/ofx_test_host/TestHost.h"

#include "VRPC/Linux/BundleLocator.h"
#include "VRPC/Linux/ChildProcess.h"
#include "VRPC/Thunk.h"
#include "ofx/Actions.h"
#include "ofx/HostSuites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <thread>

extern "C" int OfxGetNumberOfPlugins(void);
extern "C" OfxPlugin* OfxGetPlugin(int nth);

using namespace Kesto::OFXTest;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Traces are switched on once per process, at the first line: before any test runs.
const bool tracesOn = ::setenv("KESTO_RPC_LOG", "1", 1) == 0;

// The plug-in linked into this test, driven by a fresh test host. Traces go to a file.
class PluginTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The mailbox name's reservation file stays in its directory for good: keep it
        // in one the test process removes.
        ::setenv("KESTO_RPC_DIR", process_rpc_dir().c_str(), 1);
        // The plug-in would otherwise still hold the host, and the suites, of whatever test ran
        // before.
        Kesto::OFX::reset_host_for_testing();
        tracePath = tmp.path() + "/trace.log";
        // Set before the first call into the plug-in, so that its trace lines land in this test's
        // file.
        Kesto::VRPC::setThunkPaths(tracePath.c_str(), "");
        ASSERT_EQ(OfxGetNumberOfPlugins(), 1);
        host.usePlugin(OfxGetPlugin(0));
    }

    void TearDown() override
    {
        EXPECT_THAT(host.violations().entries(), testing::IsEmpty());
        // An injected fault stays active until it is removed, and would break the next test's
        // actions.
        Kesto::OFX::set_action_fault_for_testing(nullptr);
        // The host member is destroyed after TearDown, so the plug-in has to let go of it here.
        Kesto::OFX::reset_host_for_testing();
        Kesto::VRPC::setThunkPaths("", "");
    }

    std::string trace() const { return read_file(tracePath); }

    TempDir tmp;
    std::string tracePath;
    TestHost host;
};

} // namespace

TEST_F(PluginTest, RecordAndRole)
{
    // Asked twice because a host may repeat the question; the answer must stay the same.
    EXPECT_EQ(OfxGetNumberOfPlugins(), 1);
    EXPECT_EQ(OfxGetNumberOfPlugins(), 1);
    EXPECT_EQ(Kesto::VRPC::thunkRole.load(), 'M');

    const OfxPlugin* plugin = OfxGetPlugin(0);
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(plugin->pluginApi, "OfxImageEffectPluginAPI");
    EXPECT_EQ(plugin->apiVersion, 1);
    EXPECT_STREQ(plugin->pluginIdentifier, "org.vyrovideo.vyrovideo");
    EXPECT_EQ(plugin->pluginVersionMajor, 1u);
    EXPECT_EQ(plugin->pluginVersionMinor, 103u);
    EXPECT_NE(plugin->setHost, nullptr);
    EXPECT_NE(plugin->mainEntry, nullptr);
    // Only index 0 exists. The extremes show that the index is checked on both sides before it is
    // used.
    for (int index : {1, 2, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(OfxGetPlugin(index), nullptr) << index;

    // No host has been set at this point, and the action must still be traced under the right
    // role.
    host.action("OfxActionUnload", nullptr);
    for (const std::string& line : read_lines(tracePath))
        EXPECT_THAT(line, testing::StartsWith("[M]: "));
    EXPECT_THAT(trace(), HasSubstr("[M]: entryPoint(), action = OfxActionUnload\n"));
}

// The library names the bundle it starts the server from by the identifier that the
// plug-in handed it when it was loaded.
TEST_F(PluginTest, TheLibraryNamesThePluginsBundle)
{
    Kesto::VRPC::SelfBundle();
    EXPECT_THAT(trace(), HasSubstr("[M]: SelfBundle() : bundle_id = org.vyrovideo.vyrovideo\n"));
}

TEST_F(PluginTest, DescribeSetsExactlyTheEightTypedProperties)
{
    host.setHost();
    ASSERT_EQ(host.describe(), kOfxStatOK);
    const PropertySet& d = host.descriptor().props();
    // The order is free, but an extra property fails this check just as a missing one does.
    EXPECT_THAT(d.names(), testing::UnorderedElementsAre(
                               "OfxImageEffectPropSupportedPixelDepths", "OfxPropLabel",
                               "OfxImageEffectPluginPropGrouping", "OfxImageEffectPropSupportedContexts",
                               "OfxPropPluginDescription", "OfxImageEffectPluginRenderThreadSafety",
                               "OfxImageEffectPluginPropHostFrameThreading", "OfxImageEffectPropSupportsTiles"));
    EXPECT_THAT(d.strings("OfxImageEffectPropSupportedPixelDepths"),
                ElementsAre("OfxBitDepthByte", "OfxBitDepthShort", "OfxBitDepthFloat"));
    EXPECT_THAT(d.strings("OfxPropLabel"), ElementsAre("Vyro Video"));
    EXPECT_THAT(d.strings("OfxImageEffectPluginPropGrouping"), ElementsAre("Kesto"));
    EXPECT_THAT(d.strings("OfxImageEffectPropSupportedContexts"), ElementsAre("OfxImageEffectContextFilter"));
    EXPECT_THAT(d.strings("OfxPropPluginDescription"), ElementsAre("OpenFX plugin for Kesto Vyro Video"));
    EXPECT_THAT(d.strings("OfxImageEffectPluginRenderThreadSafety"), ElementsAre("OfxImageEffectRenderFullySafe"));
    EXPECT_THAT(d.integers("OfxImageEffectPluginPropHostFrameThreading"), ElementsAre(0));
    EXPECT_THAT(d.integers("OfxImageEffectPropSupportsTiles"), ElementsAre(0));
}

// Each required suite missing makes describe fail; the fetched-only ones do not matter.
TEST(PluginSuites, DescribeNeedsTheFourUsedSuites)
{
    struct Row {
        const char* suite;
        OfxStatus status;
    } rows[] = {
        {"OfxImageEffectSuite", kOfxStatErrMissingHostFeature},
        {"OfxPropertySuite", kOfxStatErrMissingHostFeature},
        {"OfxParameterSuite", kOfxStatErrMissingHostFeature},
        {"OfxMessageSuite", kOfxStatErrMissingHostFeature},
        {"OfxMemorySuite", kOfxStatOK},
        {"OfxMultiThreadSuite", kOfxStatOK},
        {"OfxInteractSuite", kOfxStatOK},
    };
    // Called for its effect on the plug-in's state; the count itself is checked elsewhere.
    OfxGetNumberOfPlugins();
    for (const Row& row : rows) {
        // The suites are remembered once fetched, so each row needs a reset and a new host to see
        // its own missing suite.
        Kesto::OFX::reset_host_for_testing();
        TestHost host;
        host.usePlugin(OfxGetPlugin(0));
        // Has to happen before describe, where the plug-in asks the host for its suites.
        host.setSuiteEnabled(row.suite, false);
        host.setHost();
        EXPECT_EQ(host.describe(), row.status) << row.suite;
        // Asked once: enabling the suite later changes nothing for this load.
        host.setSuiteEnabled(row.suite, true);
        EXPECT_EQ(host.describe(), row.status) << row.suite;
    }
    // The last row's host is already destroyed, so the plug-in must not keep it for the tests that
    // follow.
    Kesto::OFX::reset_host_for_testing();
}

TEST(PluginSuites, DescribeWithoutAHostIsMissingAFeature)
{
    Kesto::OFX::reset_host_for_testing();
    EXPECT_FALSE(Kesto::OFX::fetchSuites());
    TestHost host;
    // Calls the entry point directly, because this host was never handed to the plug-in and serves
    // only to supply a descriptor.
    EXPECT_EQ(OfxGetPlugin(0)->mainEntry("OfxActionDescribe", host.descriptor().handle(), nullptr, nullptr),
              kOfxStatErrMissingHostFeature);
}

TEST_F(PluginTest, DescribeInContextDefinesSourceAndOutput)
{
    host.setHost();
    ASSERT_EQ(host.describe(), kOfxStatOK);
    ASSERT_EQ(host.describeInContext(), kOfxStatOK);
    const auto clips = host.descriptor().clips();
    // The exact count, together with the two names below, rules out any further clip.
    ASSERT_EQ(clips.size(), 2u);
    for (const char* name : {"Source", "Output"}) {
        Clip* clip = host.descriptor().clip(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_THAT(clip->props().strings("OfxImageEffectPropSupportedComponents"),
                    ElementsAre("OfxImageComponentRGB", "OfxImageComponentRGBA"))
            << name;
    }
    // Any context is described alike.
    TestHost general;
    // Without this reset the plug-in would keep using the suites it fetched from the first host.
    Kesto::OFX::reset_host_for_testing();
    general.usePlugin(OfxGetPlugin(0));
    general.load();
    EXPECT_EQ(general.describeInContext("OfxImageEffectContextGeneral"), kOfxStatOK);
    EXPECT_EQ(general.descriptor().clips().size(), 2u);
}

TEST_F(PluginTest, CreateInstanceDeclaresRenderFactsOnTheInstance)
{
    host.load();
    host.describe();
    host.describeInContext();
    // Starts as a failure, so a status that createInstance leaves untouched cannot pass for
    // success.
    OfxStatus status = kOfxStatFailed;
    Effect* instance = host.createInstance(&status);
    ASSERT_EQ(status, kOfxStatOK);
    ASSERT_NE(instance, nullptr);
    EXPECT_THAT(instance->props().strings("OfxImageEffectPluginRenderThreadSafety"),
                ElementsAre("OfxImageEffectRenderFullySafe"));
    EXPECT_THAT(instance->props().integers("OfxImageEffectPluginPropHostFrameThreading"), ElementsAre(0));
    EXPECT_THAT(instance->props().integers("OfxImageEffectPropSupportsTiles"), ElementsAre(0));
    // The pointers are formatted here with %p as well, because its output differs between
    // platforms.
    char expected[160];
    std::snprintf(expected, sizeof expected, "create_instance(), effect = %p, params = %p props = %p\n",
                  static_cast<void*>(instance->handle()), static_cast<void*>(instance->params().handle()),
                  static_cast<void*>(instance->props().handle()));
    EXPECT_THAT(trace(), HasSubstr(expected));
    EXPECT_EQ(host.destroyInstance(instance), kOfxStatOK);
    EXPECT_EQ(host.unreleasedImages(), 0);
}

// Only whole action names count; everything else is left to the host's default.
TEST_F(PluginTest, UnknownActionsAreIgnored)
{
    host.load();
    // The near misses each catch a different shortcut: a longer and a shorter name catch prefix
    // comparison, and the lower-case name catches a comparison that ignores case. A null action
    // must be traced as "(null)" and not be read as text.
    struct Row {
        const char* action;
        const char* traced;
    } rows[] = {
        {"OfxActionLoadX", "OfxActionLoadX"}, {"OfxActionLoa", "OfxActionLoa"},
        {"", ""},                             {nullptr, "(null)"},
        {"ofxactionload", "ofxactionload"},   {"OfxImageEffectActionGetRegionOfDefinition",
                                               "OfxImageEffectActionGetRegionOfDefinition"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(host.action(row.action, host.descriptor().handle()), kOfxStatReplyDefault) << row.traced;
        EXPECT_THAT(trace(), HasSubstr(std::string("[M]: entryPoint(), action = ") + row.traced + "\n"));
        EXPECT_THAT(trace(), HasSubstr(std::string("[M]: ignored action = ") + row.traced + "\n"));
    }
    // Known actions answer OK instead of the default, even when the handle is null.
    EXPECT_EQ(host.action("OfxActionUnload", nullptr), kOfxStatOK);
    EXPECT_EQ(host.action("OfxActionDestroyInstance", nullptr), kOfxStatOK);
}

// What escapes an action becomes a status and an error line.
TEST_F(PluginTest, ExceptionsBecomeStatuses)
{
    host.load();
    // A thrown int becomes the status itself, so 9 is returned as 9. Zero is the exception: as a
    // status it would mean OK, so it is reported as kOfxStatErrUnknown while the trace still shows
    // errcode = 0.
    struct Row {
        std::function<void()> fault;
        OfxStatus status;
        const char* line; // null: checked by status only
    } rows[] = {
        {[] { throw 9; }, 9, "[M]: Exception caught errcode = 9\n"},
        {[] { throw std::bad_alloc(); }, kOfxStatErrMemory, "[M]: Out Of Memory error\n"},
        {[] { throw std::runtime_error("boom"); }, kOfxStatErrUnknown, "[M]: Exception caught: boom\n"},
        {[] { throw std::logic_error("logic"); }, kOfxStatErrUnknown, "[M]: Exception caught: logic\n"},
        {[] { throw "x"; }, kOfxStatErrUnknown, "[M]: Unknown exception caught\n"},
        {[] { throw 0; }, kOfxStatErrUnknown, "[M]: Exception caught errcode = 0\n"},
    };
    for (const Row& row : rows) {
        Kesto::OFX::set_action_fault_for_testing(row.fault);
        // Three unrelated actions show that the translation belongs to the entry point and not to
        // one action.
        for (const char* action : {"OfxActionUnload", "OfxActionDescribe", "OfxImageEffectActionRender"}) {
            ::unlink(tracePath.c_str());
            // The trace file was deleted just before, so the line found below must come from this
            // call and not from an earlier one.
            EXPECT_EQ(host.action(action, host.descriptor().handle()), row.status) << row.line << action;
            EXPECT_THAT(trace(), HasSubstr(row.line));
        }
    }
}

namespace {

// A property suite whose string getter answers OK without a text, or fails.
OfxPropertySuiteV1 oddPropertySuite;
// Filled by the test before the altered suite is put to use; oddGetString passes the ordinary
// names on to it.
OfxStatus (*realGetString)(OfxPropertySetHandle, const char*, int, char**) = nullptr;

// Two property names select the odd answers, and every other name goes to the real getter, so one
// suite serves all the checks of the test.
OfxStatus oddGetString(OfxPropertySetHandle props, const char* name, int index, char** value)
{
    if (std::string(name) == "null-text") {
        *value = nullptr;
        return kOfxStatOK;
    }
    if (std::string(name) == "failing") {
        // Static, so the pointer stays valid after the return. A caller that looked only at the
        // text and not at the status would return "stale".
        static char stale[] = "stale";
        *value = stale;
        return kOfxStatErrUnknown;
    }
    return realGetString(props, name, index, value);
}

// Swaps the property suite alone, for whatever version is asked; other suites come unchanged from
// the test host.
const void* oddFetch(OfxPropertySetHandle, const char* name, int version)
{
    if (std::string(name) == "OfxPropertySuite")
        return &oddPropertySuite;
    return host_suite(name, version);
}

} // namespace

TEST(PluginProperties, StringPropertyIsEmptyOnErrorOrWithoutText)
{
    oddPropertySuite = *static_cast<const OfxPropertySuiteV1*>(host_suite("OfxPropertySuite", 1));
    // The real getter has to be saved before the next line replaces it. In the opposite order
    // oddGetString would call itself without end.
    realGetString = oddPropertySuite.propGetString;
    oddPropertySuite.propGetString = oddGetString;
    OfxHost odd{nullptr, oddFetch};
    Kesto::OFX::reset_host_for_testing();
    OfxGetPlugin(0)->setHost(&odd);
    // The reset above dropped the earlier suites, so this fetch takes them from the odd host.
    ASSERT_TRUE(Kesto::OFX::fetchSuites());

    PropertySet props;
    props.setString("OfxPropName", 0, "text");
    EXPECT_EQ(Kesto::OFX::getStringProperty(props.handle(), "null-text", 0), "");
    EXPECT_EQ(Kesto::OFX::getStringProperty(props.handle(), "failing", 0), "");
    EXPECT_EQ(Kesto::OFX::getStringProperty(props.handle(), "OfxPropName", 0), "text");
    // Only index 0 was set, so this covers a failure reported by the real getter.
    EXPECT_EQ(Kesto::OFX::getStringProperty(props.handle(), "OfxPropName", 1), "");
    // The local host object ends with this test, so the plug-in has to forget it first.
    Kesto::OFX::reset_host_for_testing();
}

TEST(PluginBundle, AlertsCarryTheBundleHeader)
{
    TempDir tmp;
    std::string captured;
    // The sink writes to a local string by reference. The previous sink is kept and put back at
    // the end, before that string is gone.
    auto previous = Kesto::VRPC::setAlertSink([&](const std::string& text) { captured = text; });
    OfxGetNumberOfPlugins(); // registers the plug-in's bundle lookup

    // This path has no bundle around it, so both header fields fall back to [no bundle].
    Kesto::VRPC::set_self_module_path(tmp.path() + "/loose/VyroVideo.ofx");
    Kesto::VRPC::thunkErrorToUser("Handshake failed");
    EXPECT_EQ(captured, "[M] Product: \t[no bundle]\nVersion: \t\t[no bundle]\n\nHandshake failed");

    // The header needs only the bundle itself; the server file is left out, and the name and
    // version still appear.
    const TestBundle bundle = make_test_bundle(tmp.path(), ServerFile::Missing);
    Kesto::VRPC::set_self_module_path(bundle.modulePath);
    Kesto::VRPC::thunkErrorToUser("Handshake failed");
    EXPECT_EQ(captured, "[M] Product: \tVyroVideo.ofx\nVersion: \t\t1.103\n\nHandshake failed");

    Kesto::VRPC::set_self_module_path("");
    Kesto::VRPC::setAlertSink(previous);
}

// Hosts call the entry point from several threads at once.
TEST_F(PluginTest, ActionsFromSeveralHostThreads)
{
    // The descriptions are made once, before the threads start, so the threads overlap only in
    // creating and destroying instances and in the ignored action.
    host.setHost();
    ASSERT_EQ(host.describe(), kOfxStatOK);
    ASSERT_EQ(host.describeInContext(), kOfxStatOK);
    // The threads count failures here instead of using assertions, and the test checks the sum
    // once they have ended.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The lambda captures the host and the counter by reference, which holds because all
        // threads are joined before the test returns.
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                OfxStatus status = kOfxStatFailed;
                Effect* instance = host.createInstance(&status);
                if (!instance || status != kOfxStatOK)
                    ++failures;
                if (host.action("OfxActionLoadX", nullptr) != kOfxStatReplyDefault)
                    ++failures;
                // A null instance was already counted above, so it is neither destroyed nor
                // counted again.
                if (instance && host.destroyInstance(instance) != kOfxStatOK)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Zero means that 8 threads times 25 rounds, 200 instances in all, were created and destroyed
    // without one wrong status.
    EXPECT_EQ(failures.load(), 0);
}
