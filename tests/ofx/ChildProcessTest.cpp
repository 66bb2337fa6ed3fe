/*
 * Starts, stops and loses track of a real child process and checks the outcome from outside:
 * through the log the fake server writes, the process table and the trace file. The fixture passes
 * settings to the server through environment variables, so a mode must be set before initChild
 * starts it. A test first builds a bundle and points the module path at it, because the server is
 * looked up from there. The child handle, module path, trace path and grace period outlive a
 * single test, so set-up and tear-down put them back. The last tests check the path lookup alone,
 * without a process.
 */
#include "tests/ofx/TestSupport.h"

#include "VRPC/Linux/BundleLocator.h"
#include "VRPC/Linux/ChildProcess.h"
#include "VRPC/Thunk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace Kesto::OFXTest;
using namespace Kesto::VRPC;
using testing::HasSubstr;
using testing::Not;

namespace {

// Traces are switched on once per process, at the first line: before any test runs.
const bool tracesOn = ::setenv("KESTO_RPC_LOG", "1", 1) == 0;

// Gives each test its own directory for bundle and logs, so lines from an earlier server cannot
// satisfy a later check.
class ChildProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("KESTO_RPC_DIR", process_rpc_dir().c_str(), 1);
        logPath = tmp.path() + "/fake.log";
        tracePath = tmp.path() + "/trace.log";
        ::setenv("VYRO_FAKE_SERVER_LOG", logPath.c_str(), 1);
        setMode("normal");
        // The stop returns as soon as the server is reaped; the grace only bounds a server
        // that ignores SIGTERM. A sanitized fake server on a loaded machine may need seconds
        // to run its handler, and a SIGKILL in between would lose the "term" line.
        set_terminate_grace_for_testing(30000);
    }

    void TearDown() override
    {
        // Runs while the bundle directory still exists: tmp is a member and is destroyed after
        // TearDown. It also ends a server left behind by a test that stopped at a failed
        // assertion.
        doneChild();
        setThunkPaths("", "");
        ::signal(SIGCHLD, SIG_DFL);
        set_self_module_path("");
    }

    static void setMode(const char* mode) { ::setenv("VYRO_FAKE_SERVER_MODE", mode, 1); }

    // Must come before initChild, which derives the server's path from the module path set here.
    // The server argument decides whether that file exists and can be executed.
    TestBundle bundleWith(ServerFile server)
    {
        TestBundle bundle = make_test_bundle(tmp.path(), server);
        set_self_module_path(bundle.modulePath);
        return bundle;
    }

    // A successful initChild does not mean the server has got as far as its own code, so tests
    // poll for its "ready" line before they read the log or send a signal. The result is false if
    // the wait runs out.
    bool serverReady()
    {
        return wait_for([&] {
            const auto lines = read_lines(logPath);
            return std::find(lines.begin(), lines.end(), "ready") != lines.end();
        });
    }

    // Returns what follows the prefix, in log order: "argc=4" with prefix "argc=" gives "4". A
    // line equal to the prefix gives an empty string, so a bare "term" line still counts as one
    // entry.
    std::vector<std::string> logLines(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : read_lines(logPath)) {
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line.substr(prefix.size()));
        }
        return found;
    }

    TempDir tmp;
    // Written by the server process, which learns the path from its environment.
    std::string logPath;
    // Written by the code under test, once a test passes it to setThunkPaths.
    std::string tracePath;
};

} // namespace

TEST_F(ChildProcessTest, StartsOneServerWithItsArgumentsAndACleanEnvironment)
{
    const TestBundle bundle = bundleWith(ServerFile::Executable);
    ::setenv("QT_PLUGIN_PATH", "/host/qt/plugins", 1);
    ::setenv("QT_QPA_PLATFORM_PLUGIN_PATH", "/host/qt/platforms", 1);
    ::setenv("VYRO_KEPT_VARIABLE", "kept", 1);
    const int leaked = ::open("/dev/null", O_RDONLY); // no O_CLOEXEC on purpose
    // Standard streams take 0 to 2; a lower number here would make the leak check below pass
    // without testing anything.
    ASSERT_GE(leaked, 3);

    ASSERT_TRUE(initChild());
    ::close(leaked);
    ::unsetenv("QT_PLUGIN_PATH");
    ::unsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    ASSERT_TRUE(serverReady());

    EXPECT_EQ(logLines("argc="), std::vector<std::string>{"4"});
    EXPECT_EQ(logLines("argv[0]="), std::vector<std::string>{bundle.serverPath});
    // The first argument carries the mailbox name both sides must share; the two empty ones must
    // still arrive as arguments, which is why argc is 4.
    EXPECT_EQ(logLines("argv[1]="), std::vector<std::string>{sharedName()});
    EXPECT_EQ(logLines("argv[2]="), std::vector<std::string>{""});
    EXPECT_EQ(logLines("argv[3]="), std::vector<std::string>{""});
    const auto env = logLines("env=");
    EXPECT_THAT(env, testing::Contains("VYRO_KEPT_VARIABLE=kept"));
    for (const std::string& e : env) {
        EXPECT_THAT(e, Not(testing::StartsWith("QT_PLUGIN_PATH=")));
        EXPECT_THAT(e, Not(testing::StartsWith("QT_QPA_PLATFORM_PLUGIN_PATH=")));
    }
    for (const std::string& fd : logLines("fd="))
        EXPECT_LT(std::stoi(fd), 3) << "descriptor " << fd << " leaked into the server";

    const pid_t pid = childPID();
    // Comparing the whole list of children also catches a second process started by mistake, which
    // childPID alone would not show.
    EXPECT_EQ(child_pids(), std::vector<int>{pid});
    EXPECT_TRUE(childIsRunning());

    // A second start finds the server running and starts nothing.
    EXPECT_TRUE(initChild());
    EXPECT_EQ(childPID(), pid);
    EXPECT_EQ(child_pids(), std::vector<int>{pid});
}

TEST_F(ChildProcessTest, DoneChildTerminatesARunningServerAndReapsIt)
{
    bundleWith(ServerFile::Executable);
    ASSERT_TRUE(initChild());
    ASSERT_TRUE(serverReady());
    const pid_t pid = childPID();
    // Tracing goes to the file from here on, so it records the stop and not the start.
    setThunkPaths(tracePath.c_str(), "");

    doneChild();
    EXPECT_THAT(logLines("term"), testing::SizeIs(1)) << "the server got SIGTERM";
    // A zombie would still have an entry and report 'Z'; 0 means that the process is gone from the
    // table.
    EXPECT_EQ(process_state(pid), 0) << "the server must be reaped, not left a zombie";
    EXPECT_TRUE(child_pids().empty());
    EXPECT_EQ(childPID(), 0);
    EXPECT_THAT(read_file(tracePath), HasSubstr("[S]: ### doneChild: kill child process\n"));
}

TEST_F(ChildProcessTest, ServerIgnoringTermIsKilledAfterTheGracePeriod)
{
    setMode("ignore-term");
    bundleWith(ServerFile::Executable);
    // Replaces the 30 s set by the fixture, which this test would otherwise sit out in full; the
    // next SetUp restores it.
    set_terminate_grace_for_testing(200);
    ASSERT_TRUE(initChild());
    ASSERT_TRUE(serverReady());
    const pid_t pid = childPID();

    doneChild();
    // With the signal ignored no "term" line is written, so the end of the process must come from
    // the kill after the grace period.
    EXPECT_TRUE(logLines("term").empty());
    EXPECT_EQ(process_state(pid), 0);
    EXPECT_TRUE(child_pids().empty());
}

TEST_F(ChildProcessTest, ServerThatExitedByItselfIsReapedWithoutASignal)
{
    setMode("exit-now");
    bundleWith(ServerFile::Executable);
    initChild(); // may already report false: the server exits at once
    const pid_t pid = childPID();
    ASSERT_GT(pid, 0);
    // Both states count as ended: 'Z' if nobody has collected the exit status yet, 0 if initChild
    // already noticed the exit and reaped it.
    ASSERT_TRUE(wait_for([&] { const char s = process_state(pid); return s == 'Z' || s == 0; }));
    setThunkPaths(tracePath.c_str(), "");

    EXPECT_FALSE(childIsRunning());
    doneChild();
    // The kill message is absent because doneChild finds no running server to signal.
    EXPECT_THAT(read_file(tracePath), Not(HasSubstr("### doneChild")));
    EXPECT_EQ(process_state(pid), 0);
    EXPECT_TRUE(child_pids().empty());
}

// When SIGCHLD is ignored, Linux discards the exit status of children, and waitpid then fails with
// ECHILD instead of returning the pid. A stop that waited for the pid to be returned would never
// finish.
TEST_F(ChildProcessTest, IgnoredSigchldDoesNotHangTheStop)
{
    ::signal(SIGCHLD, SIG_IGN);
    bundleWith(ServerFile::Executable);
    ASSERT_TRUE(initChild());
    ASSERT_TRUE(serverReady());
    const pid_t pid = childPID();
    doneChild();
    EXPECT_EQ(process_state(pid), 0);

    // A server that ends by itself is collected by the kernel; we see it as ended.
    setMode("exit-now");
    ::unlink(logPath.c_str());
    initChild();
    const pid_t second = childPID();
    ASSERT_GT(second, 0);
    // Polls because the exit is asynchronous; here there is no zombie to observe.
    EXPECT_TRUE(wait_for([] { return !childIsRunning(); }));
    doneChild();
    EXPECT_EQ(process_state(second), 0);
}

TEST_F(ChildProcessTest, MissingServerIsReportedWithItsPath)
{
    const TestBundle bundle = bundleWith(ServerFile::Missing);
    try {
        initChild();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Main module '" + bundle.root
                      + "/Contents/Resources/VyroVideoMain.app/Contents/Linux-x86-64/VyroVideoMain' not found!");
    }
    EXPECT_EQ(childPID(), 0);
    EXPECT_TRUE(child_pids().empty());
}

TEST_F(ChildProcessTest, ServerThatCannotBeStartedFailsWithoutAZombie)
{
    bundleWith(ServerFile::NotExecutable);
    // The file exists, so this is a plain false and not the exception a missing server raises. A
    // child forked for the attempt must have been collected by the time the call returns.
    EXPECT_FALSE(initChild());
    EXPECT_TRUE(child_pids().empty());
    EXPECT_FALSE(childIsRunning());
}

TEST_F(ChildProcessTest, PluginOutsideABundleHasNoServer)
{
    // The path lacks the Contents/Linux-x86-64 levels, so no root is found and each path derived
    // from it is empty.
    set_self_module_path(tmp.path() + "/VyroVideo.ofx");
    EXPECT_EQ(SelfBundle(), "");
    EXPECT_EQ(childAppURL(), "");
    EXPECT_EQ(mainModulePath(), "");
    EXPECT_THROW(initChild(), std::runtime_error);
}

TEST_F(ChildProcessTest, HandshakePidOfAnotherProcessDropsTheHandle)
{
    bundleWith(ServerFile::Executable);
    ASSERT_TRUE(initChild());
    ASSERT_TRUE(serverReady());
    const pid_t pid = childPID();
    setThunkPaths(tracePath.c_str(), "");

    setChildPID(pid);
    EXPECT_EQ(childPID(), pid);
    EXPECT_THAT(read_file(tracePath), HasSubstr("setChildPID: same process\n"));

    // A number that differs from the current child makes the handle drop to 0, and the real server
    // keeps running unowned.
    setChildPID(pid + 100000);
    EXPECT_EQ(childPID(), 0);
    char expected[64];
    // The pid is printed as 16 upper-case hex digits with leading zeros: 4660 appears as
    // 0000000000001234.
    std::snprintf(expected, sizeof expected, "setChildPID: old thunkChild = %016X\n", unsigned(pid));
    const std::string trace = read_file(tracePath);
    EXPECT_THAT(trace, HasSubstr(expected));
    EXPECT_THAT(trace, HasSubstr("setChildPID( " + std::to_string(pid + 100000) + " ), was "
                                 + std::to_string(pid) + "\n"));
    EXPECT_THAT(trace, HasSubstr("setChildPID: processFromNumber() failed\n"));

    // Without a handle the plug-in no longer stops the server; the test does.
    doneChild();
    // Nonzero shows that doneChild left the process alone; the kill and waitpid below then keep it
    // from outliving the test.
    EXPECT_NE(process_state(pid), 0);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(BundleLocator, RootIsThreeLevelsAboveThePlugin)
{
    // The two directory names above the file must match exactly, while the bundle's and the
    // plug-in's names are free. An empty root stands for no match, as for a path that ends in a
    // slash and names no file.
    struct Row {
        const char* path;
        const char* root;
    } rows[] = {
        {"/opt/ofx/VyroVideo.ofx.bundle/Contents/Linux-x86-64/VyroVideo.ofx", "/opt/ofx/VyroVideo.ofx.bundle"},
        {"/x/Contents/Linux-x86-64/Any.ofx", "/x"},
        {"/x/Contents/MacOS/VyroVideo.ofx", ""},
        {"/x/Stuff/Linux-x86-64/VyroVideo.ofx", ""},
        {"/x/Linux-x86-64/VyroVideo.ofx", ""},
        {"VyroVideo.ofx", ""},
        {"", ""},
        {"/x/Contents/Linux-x86-64/", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(bundle_root_of(row.path), row.root) << row.path;
}

TEST(BundleLocator, RelativePathIsMadeAbsoluteAndLinksAreKept)
{
    TempDir tmp;
    const TestBundle real = make_test_bundle(tmp.path(), ServerFile::Executable, {}, "Real.ofx.bundle");
    const std::string link = tmp.path() + "/Linked.ofx.bundle";
    std::filesystem::create_directory_symlink(real.root, link);

    set_self_module_path(link + "/Contents/Linux-x86-64/VyroVideo.ofx");
    // The root keeps the link's name instead of resolving to Real.ofx.bundle, so the server path
    // goes through the link too.
    EXPECT_EQ(self_bundle_root(), link);
    EXPECT_EQ(mainModulePath(), link + "/Contents/Resources/VyroVideoMain.app/Contents/Linux-x86-64/VyroVideoMain");

    const std::string cwd = std::filesystem::current_path().string();
    // Nothing exists at this path: it is completed from the current directory by text, without
    // needing the file.
    set_self_module_path("rel/Contents/Linux-x86-64/VyroVideo.ofx");
    EXPECT_EQ(self_module_path(), cwd + "/rel/Contents/Linux-x86-64/VyroVideo.ofx");
    EXPECT_EQ(self_bundle_root(), cwd + "/rel");
    set_self_module_path("");
}
