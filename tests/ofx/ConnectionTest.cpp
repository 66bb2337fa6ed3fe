#include "tests/ofx/PluginServerFixture.h"

#include "VRPC/Linux/ChildProcess.h"
#include "VRPC/Pump.h"
#include "VRPC/TimeLimits.h"
#include "ofx/Connection.h"
#include "tests/vrpc/ChildProcess.h"
#include "tests/vrpc/Unremovable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

extern "C" int OfxGetNumberOfPlugins(void);

using namespace Kesto::OFXTest;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

testing::Matcher<const std::vector<std::string>&> hasAlert(const std::string& text)
{
    return Contains(HasSubstr(text));
}

class ConnectionTest : public PluginServerTest {};

} // namespace

// The handshake's answer names the server's pid. Without one (a pid of 0, or too few bytes
// for one) the plug-in keeps its handle on the process it started, so the teardown still
// ends it.
TEST_F(ConnectionTest, LoadConnectsOnceAndTeardownLeavesNothing)
{
    struct Row {
        const char* mode;
        bool answersItsPid;
    } rows[] = {{"normal", true}, {"zero-pid", false}, {"short-pid", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        setMode(row.mode);
        const size_t from = trace().size();
        const int handshakes = serverLines("message=1");
        ASSERT_EQ(host.load(), kOfxStatOK);
        ASSERT_EQ(child_pids().size(), 1u);
        const int launched = child_pids()[0];
        EXPECT_EQ(serverLines("message=1"), handshakes + 1);
        const std::string text = trace().substr(from);
        EXPECT_THAT(text, HasSubstr("[M]: initConnection(): childIsRunning() == false\n"));
        EXPECT_THAT(text, HasSubstr("[M]: initConnection(): initChild() - OK\n"));
        EXPECT_THAT(text, HasSubstr("[M]: child pid after handshake = " + std::to_string(launched) + " ("
                                    + std::to_string(row.answersItsPid ? launched : 0) + ")\n"));

        EXPECT_EQ(host.load(), kOfxStatOK);
        EXPECT_EQ(child_pids().size(), 1u);
        EXPECT_EQ(serverLines("message=1"), handshakes + 1) << "a second load must not start anything";

        Kesto::OFX::doneConnection();
        EXPECT_TRUE(child_pids().empty()) << "the server is reaped before teardown returns";
        EXPECT_EQ(process_state(launched), 0);
        EXPECT_TRUE(wait_for([&] { return mailbox_files(process_rpc_dir()).empty(); }));
        EXPECT_THAT(alerts(), IsEmpty());
        // Tearing down twice is harmless.
        Kesto::OFX::doneConnection();
    }
}

// A host that quits with the plug-in connected after its mailbox files have vanished, or
// have turned into something that cannot be removed: the teardown at exit makes the last
// tries of their removal on its own thread. An eraser thread started there could still run
// when an unload had taken its code away. A vanished file counts as removed.
namespace {
std::atomic<int>* erasersRun = nullptr;
}

TEST_F(ConnectionTest, TeardownRemovesVanishedMailboxesWithoutEraserThreads)
{
    for (const bool removable : {false, true}) {
        SCOPED_TRACE(removable ? "files gone" : "files that cannot be removed");
        const size_t from = trace().size();
        Kesto::VRPC::Testing::SharedWithChild<std::atomic<int>> ran;
        erasersRun = &*ran;
        const int code = Kesto::VRPC::Testing::run_in_child([&] {
            if (host.load() != kOfxStatOK)
                return 10;
            const std::vector<std::string> files = mailbox_files(process_rpc_dir());
            for (const std::string& name : files) {
                const std::string path = process_rpc_dir() + "/" + name;
                if (removable ? ::unlink(path.c_str()) != 0 : !Kesto::VRPC::Testing::make_unremovable(path))
                    return 12;
            }
            Kesto::VRPC::set_eraser_exit_hook_for_testing([](const char*) { ++*erasersRun; });
            return files.size() == 2 ? 0 : 11;
        });
        ASSERT_EQ(code, 0);
        EXPECT_EQ(ran->load(), 0) << "eraser threads ran during the teardown";
        const std::string text = trace().substr(from);
        int gaveUp = 0;
        for (size_t at = text.find("Eraser thread ERROR: can't remove "); at != std::string::npos;
             at = text.find("Eraser thread ERROR: can't remove ", at + 1))
            ++gaveUp;
        EXPECT_EQ(gaveUp, removable ? 0 : 2) << "each file that cannot be removed ends with its error line";
        for (const std::string& name : mailbox_files(process_rpc_dir()))
            std::filesystem::remove_all(process_rpc_dir() + "/" + name);
    }
}

TEST_F(ConnectionTest, StrayExitingMessageRaisesTheAlert)
{
    setMode("normal,exiting-early");
    ASSERT_EQ(host.load(), kOfxStatOK);
    EXPECT_TRUE(wait_for([&] { return !alerts().empty(); }));
    EXPECT_THAT(alerts(), hasAlert("Unexpected message from slave, id: 258"));
}

TEST_F(ConnectionTest, MissingServerFailsAndTheNextLoadRetries)
{
    std::filesystem::remove(bundle.serverPath);
    EXPECT_EQ(host.load(), kOfxStatErrUnknown);
    EXPECT_THAT(trace(), HasSubstr("[M]: Exception caught: Main module '" + bundle.serverPath + "' not found!\n"));
    EXPECT_TRUE(child_pids().empty());

    make_test_bundle(tmp.path(), ServerFile::Executable);
    ASSERT_EQ(host.load(), kOfxStatOK);
    EXPECT_EQ(serverLines("message=1"), 1);
    EXPECT_TRUE(Kesto::OFX::isConnected());
    EXPECT_THAT(alerts(), IsEmpty());
}

TEST_F(ConnectionTest, SilentServerTimesOutAndLaterLoadsFailAtOnce)
{
    setMode("silent");
    Kesto::OFX::set_handshake_seconds_for_testing(1);
    const auto start = Clock::now();
    EXPECT_EQ(host.load(), kOfxStatFailed);
    EXPECT_GE(secondsSince(start), 0.9);
    EXPECT_THAT(alerts(), hasAlert("send_message_sync() timeout (1 seconds), msg 1"));
    EXPECT_THAT(alerts(), hasAlert("Handshake failed"));
    EXPECT_TRUE(child_pids().empty());

    const auto again = Clock::now();
    EXPECT_EQ(host.load(), kOfxStatFailed);
    EXPECT_LT(secondsSince(again), 0.5);
    EXPECT_LE(serverLines("ready"), 1) << "no second server";
}

// The server ends once the handshake has reached it, without an answer.
TEST_F(ConnectionTest, ServerThatExitsFailsTheHandshakeWithoutWaitingItOut)
{
    setMode("exit-on-handshake");
    const auto start = Clock::now();
    EXPECT_EQ(host.load(), kOfxStatFailed);
    // Well inside the 30 s handshake limit: the peer check notices the server is gone.
    EXPECT_LT(secondsSince(start), 20.0);
    EXPECT_EQ(serverLines("message=1"), 1);
    EXPECT_THAT(trace(), HasSubstr("[M]: initConnection(): initChild() - OK\n"));
    EXPECT_THAT(trace(), HasSubstr("[M]: BrokerBase::send_message_sync() : peer process "));
    EXPECT_THAT(alerts(), hasAlert("Handshake failed"));
    EXPECT_THAT(alerts(), Not(hasAlert("timeout")));
    EXPECT_TRUE(child_pids().empty());
}

// The server has ended before the plug-in looks whether its start succeeded: the start
// failed, which only a trace line reports, and no handshake is tried.
TEST_F(ConnectionTest, ServerGoneBeforeTheStartIsCheckedFailsWithATraceLineOnly)
{
    setMode("exit-now");
    Kesto::VRPC::set_started_hook_for_testing([](pid_t pid) {
        // Until it has ended, without collecting it: that is for the plug-in to do.
        siginfo_t info{};
        while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
    });
    EXPECT_EQ(host.load(), kOfxStatFailed);
    EXPECT_THAT(trace(), HasSubstr("[M]: initConnection(): initChild() failed\n"));
    EXPECT_THAT(trace(), Not(HasSubstr("M2S_Handshake")));
    EXPECT_THAT(alerts(), IsEmpty());
    EXPECT_TRUE(child_pids().empty());

    EXPECT_EQ(host.load(), kOfxStatFailed);
    EXPECT_EQ(serverLines("ready"), 1) << "a later load starts no second server";
}

TEST_F(ConnectionTest, RequestsWithoutConnectionReturnAtOnce)
{
    setMode("normal,dialog-delay=500");
    Effect* instance = nullptr;
    {
        // Describe without a load: no server, only the button of the plug-in itself.
        host.setHost();
        ASSERT_EQ(host.describe(), kOfxStatOK);
        ASSERT_EQ(host.describeInContext(), kOfxStatOK);
        instance = host.createInstance();
        ASSERT_NE(instance, nullptr);
    }
    const auto start = Clock::now();
    EXPECT_EQ(host.instanceChanged(instance, "about"), kOfxStatOK);
    EXPECT_LT(secondsSince(start), 0.4);
    EXPECT_EQ(host.descriptor().params().params().size(), 1u);
}

TEST_F(ConnectionTest, AboutWaitsForTheDialogToClose)
{
    setMode("normal,dialog-delay=500");
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    const auto start = Clock::now();
    EXPECT_EQ(host.instanceChanged(instance, "about"), kOfxStatOK);
    EXPECT_GE(secondsSince(start), 0.45);
    EXPECT_EQ(serverLines("message=4"), 1);
}

// A host that opens the module again on one thread while it loads the plug-in on another:
// marking the start-over never waits for the load, which holds the connection through the
// server's start and the handshake. The mark still counts: the next load gets a fresh
// attempt.
TEST_F(ConnectionTest, OpeningTheModuleAgainNeverWaitsForALoadUnderWay)
{
    setMode("silent");
    // The load ends soon after the server does.
    Kesto::VRPC::TimeLimits limits;
    limits.slice = std::chrono::milliseconds(200);
    Kesto::VRPC::set_time_limits_for_testing(limits);
    std::atomic<bool> loaded{false};
    std::atomic<OfxStatus> status{-1};
    std::thread load([&] {
        status = host.load();
        loaded = true;
    });
    // The handshake has reached the server, which never answers it.
    EXPECT_TRUE(wait_for([&] { return serverLines("message=1") == 1; }));
    EXPECT_EQ(OfxGetNumberOfPlugins(), 1);
    EXPECT_FALSE(loaded.load()) << "the call waited for the load";
    // Ending the server ends the load.
    for (int pid : child_pids())
        ::kill(pid, SIGKILL);
    load.join();
    Kesto::VRPC::set_time_limits_for_testing(Kesto::VRPC::TimeLimits{});
    EXPECT_EQ(status.load(), kOfxStatFailed);

    setMode("normal");
    EXPECT_EQ(host.load(), kOfxStatOK);
    EXPECT_EQ(serverLines("ready"), 2);
}

// A server that dies, a fresh attempt whose server ends before its start is checked, and a
// further one: each start-over starts a server of its own, whatever the attempt before
// left behind.
TEST_F(ConnectionTest, EveryFreshAttemptStartsItsOwnServer)
{
    ASSERT_EQ(host.load(), kOfxStatOK);
    const std::vector<int> first = child_pids();
    ASSERT_EQ(first.size(), 1u);
    ::kill(first[0], SIGKILL);
    ASSERT_TRUE(wait_for([&] { return child_has_exited(first[0]); }));

    setMode("exit-now");
    Kesto::VRPC::set_started_hook_for_testing([](pid_t pid) {
        // Until it has ended, without collecting it: that is for the plug-in to do.
        wait_for([pid] { return child_has_exited(pid); });
    });
    EXPECT_EQ(host.unload(), kOfxStatOK);
    EXPECT_EQ(host.load(), kOfxStatFailed);
    EXPECT_EQ(serverLines("ready"), 2);
    Kesto::VRPC::set_started_hook_for_testing(nullptr);

    setMode("normal");
    EXPECT_EQ(host.unload(), kOfxStatOK);
    EXPECT_EQ(host.load(), kOfxStatOK);
    EXPECT_EQ(serverLines("ready"), 3);
    EXPECT_EQ(child_pids().size(), 1u);
    EXPECT_TRUE(Kesto::OFX::isConnected());
}
