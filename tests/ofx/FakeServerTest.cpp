// The fake render server speaks VRPC as the real one will: later plug-in tests rely on
// its handshake and quit behaviour, so it is checked against a master broker here.

#include "tests/ofx/TestSupport.h"

#include "VRPC/Broker.h"
#include "VRPC/Linux/BundleLocator.h"
#include "VRPC/Linux/ChildProcess.h"
#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/Thunk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

using namespace Kesto::OFXTest;
using namespace Kesto::VRPC;

namespace {

// Every test gets a temporary directory of its own, with a fresh bundle and log file in it.
// SetUp() leaves the server mode open: each test sets it before initChild(), because a process
// sees the environment it was started with.
class FakeServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("KESTO_RPC_DIR", process_rpc_dir().c_str(), 1);
        logPath = tmp.path() + "/fake.log";
        ::setenv("VYRO_FAKE_SERVER_LOG", logPath.c_str(), 1);
        set_self_module_path(make_test_bundle(tmp.path(), ServerFile::Executable).modulePath);
        // Alerts are dropped during a test; the sink that was there before is kept so that
        // TearDown() can put it back.
        previousSink = setAlertSink([](const std::string&) {});
    }

    void TearDown() override
    {
        // The child is ended first, while its directory still exists: tmp is a member and is
        // destroyed only after TearDown() has returned.
        doneChild();
        set_self_module_path("");
        setAlertSink(previousSink);
    }

    // Reads the log afresh on each call and matches whole lines only, so "stopped" is not found
    // inside a longer line.
    bool logHas(const std::string& line)
    {
        const auto lines = read_lines(logPath);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Without an answer within the given seconds the reply keeps the type Msg_None, which the
    // silent mode test relies on.
    Message handshake(Broker& master, int seconds)
    {
        const Payload payload = make_handshake(static_cast<int32_t>(::getpid()));
        Message reply;
        master.send_message_sync(M2S_Handshake, 0, payload.data(), static_cast<int32_t>(payload.size()), reply,
                                 seconds);
        return reply;
    }

    TempDir tmp;
    std::string logPath;
    AlertSink previousSink;
};

} // namespace

TEST_F(FakeServerTest, AnswersTheHandshakeAndStopsOnQuit)
{
    ::setenv("VYRO_FAKE_SERVER_MODE", "normal", 1);
    Broker master(sharedName(), Master, [](Message&) {});
    ASSERT_TRUE(initChild());
    const Message reply = handshake(master, 10);
    ASSERT_EQ(reply.type, S2M_Started);
    EXPECT_EQ(read_started(reply.extra.data(), reply.extra.size()), static_cast<uint64_t>(childPID()));

    master.send_message_async(M2S_Quit, 0, nullptr, 0);
    // Waiting for the process to end comes before the log checks, so its last line has been
    // written by then.
    EXPECT_TRUE(wait_for([] { return !childIsRunning(); }));
    EXPECT_TRUE(logHas("stopped"));
    EXPECT_TRUE(logHas("header=[M] Product: \t[no bundle]|Version: \t\t[no bundle]|"));
}

TEST_F(FakeServerTest, WrongPidAndSilentModes)
{
    ::setenv("VYRO_FAKE_SERVER_MODE", "wrong-pid", 1);
    {
        // The inner block destroys this broker before the child is ended and before a second
        // master is created under sharedName().
        Broker master(sharedName(), Master, [](Message&) {});
        ASSERT_TRUE(initChild());
        const Message reply = handshake(master, 10);
        ASSERT_EQ(reply.type, S2M_Started);
        EXPECT_NE(read_started(reply.extra.data(), reply.extra.size()), static_cast<uint64_t>(childPID()));
    }
    doneChild();

    ::setenv("VYRO_FAKE_SERVER_MODE", "silent", 1);
    Broker master(sharedName(), Master, [](Message&) {});
    ASSERT_TRUE(initChild());
    EXPECT_EQ(handshake(master, 1).type, Msg_None);
    // The log line proves that the handshake did arrive, so the missing answer is the server's
    // silence and not a lost message.
    EXPECT_TRUE(logHas("message=1"));
}
