/*
 * Puts the plug-in and its process-wide settings into a known state before each test and undoes
 * most of that afterwards. SetUp passes the fake server its settings through environment variables
 * and files in the temporary directory, then points the plug-in at a test bundle and hands it to
 * the test host. Tests call loadAndCreate to get an instance and read the results from the trace,
 * the server log and the alerts.
 */
#include "tests/ofx/PluginServerFixture.h"

#include "VRPC/Linux/BundleLocator.h"
#include "VRPC/Linux/ChildProcess.h"
#include "VRPC/Pump.h"
#include "VRPC/Thunk.h"
#include "VRPC/TimeLimits.h"
#include "ofx/Actions.h"
#include "ofx/Connection.h"
#include "ofx/HostSuites.h"

#include <gmock/gmock.h>

#include <cstdlib>

extern "C" int OfxGetNumberOfPlugins(void);
extern "C" OfxPlugin* OfxGetPlugin(int nth);

namespace Kesto::OFXTest {

namespace {

// Traces are switched on once per process, before any test runs.
const bool tracesOn = ::setenv("KESTO_RPC_LOG", "1", 1) == 0;

} // namespace

void PluginServerTest::SetUp()
{
    Kesto::OFX::reset_host_for_testing();
    Kesto::OFX::reset_plugin_state_for_testing();
    Kesto::OFX::set_handshake_seconds_for_testing(30);
    ::setenv("KESTO_RPC_DIR", process_rpc_dir().c_str(), 1);
    tracePath = tmp.path() + "/trace.log";
    logPath = tmp.path() + "/fake.log";
    Kesto::VRPC::setThunkPaths(tracePath.c_str(), "");
    // The sink keeps a pointer to this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    Kesto::VRPC::setAlertSink([this](const std::string& text) {
        std::lock_guard<std::mutex> lock(alertMutex_);
        alerts_.push_back(text);
    });
    ::setenv("VYRO_FAKE_SERVER_LOG", logPath.c_str(), 1);
    // Read by the server at every request, so a test may change it at any time.
    ::setenv("VYRO_FAKE_SERVER_CHANGES", changesPath().c_str(), 1);
    // Defaults only; a test can replace the mode and definitions before it loads the plug-in.
    setMode("normal");
    setDefinitions(real_definitions());
    Kesto::VRPC::set_terminate_grace_for_testing(2000);
    Kesto::VRPC::set_started_hook_for_testing(nullptr);
    bundle = make_test_bundle(tmp.path(), ServerFile::Executable);
    Kesto::VRPC::set_self_module_path(bundle.modulePath);
    ASSERT_EQ(OfxGetNumberOfPlugins(), 1);
    host.usePlugin(OfxGetPlugin(0));
}

void PluginServerTest::TearDown()
{
    Kesto::OFX::reset_plugin_state_for_testing();
    Kesto::OFX::reset_host_for_testing();
    // Checked after the resets, so that a violation they cause counts too.
    EXPECT_THAT(host.violations().entries(), testing::IsEmpty());
    Kesto::VRPC::setAlertSink(nullptr);
    Kesto::VRPC::set_started_hook_for_testing(nullptr);
    Kesto::VRPC::set_self_module_path("");
    Kesto::VRPC::set_time_limits_for_testing(Kesto::VRPC::TimeLimits{});
    // An eraser still retrying a file the test has since removed traces its end into the
    // test's log; it ends at its next try.
    Kesto::VRPC::Pump::wait_for_erasers();
    Kesto::VRPC::setThunkPaths("", "");
}

void PluginServerTest::setMode(const std::string& mode)
{
    ::setenv("VYRO_FAKE_SERVER_MODE", mode.c_str(), 1);
}

void PluginServerTest::setDefinitions(const std::string& text)
{
    const std::string path = tmp.path() + "/definitions.info";
    // The environment variable carries the path, not the text, and a second call overwrites the
    // same file.
    write_file(path, text);
    ::setenv("VYRO_FAKE_SERVER_DEFINITIONS", path.c_str(), 1);
}

void PluginServerTest::setChanges(const std::string& text)
{
    write_file(changesPath(), text);
}

int PluginServerTest::serverLines(const std::string& line) const
{
    int n = 0;
    for (const std::string& l : serverLog())
        n += l == line;
    return n;
}

std::vector<std::string> PluginServerTest::alerts() const
{
    // The lock covers the copy, so the caller gets a snapshot that later alerts do not change.
    std::lock_guard<std::mutex> lock(alertMutex_);
    return alerts_;
}

Effect* PluginServerTest::loadAndCreate()
{
    // These are EXPECTs because an ASSERT cannot be used in a function that returns a value.
    // Callers must check the result for null themselves.
    EXPECT_EQ(host.load(), kOfxStatOK);
    EXPECT_EQ(host.describe(), kOfxStatOK);
    EXPECT_EQ(host.describeInContext(), kOfxStatOK);
    Effect* instance = host.createInstance();
    EXPECT_NE(instance, nullptr);
    return instance;
}

std::string real_definitions()
{
    return read_file(VYRO_DEFINITIONS_FIXTURE);
}

} // namespace Kesto::OFXTest
