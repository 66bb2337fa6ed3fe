/*
 * Drives the process-wide broker holder with a real master and slave joined inside one process. A
 * master request blocks on its own thread, the slave's handler publishes the request's reply
 * token, and the test thread answers with that token, either through the holder or through a
 * handle it kept. The holder is shared state: the fixture fills it in SetUp and empties it in
 * TearDown, while the last test works on a holder it has emptied itself.
 */
#include "server/brokerholder.h"

#include "BrokerFixture.h"

#include "VRPC/MsgType.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

using namespace Kesto;
using namespace Kesto::VRPC;
using Kesto::VRPC::Testing::BrokerFixture;

namespace {

// Both ends of one connection in this process: the test drives the master, the holder gets
// the slave. The slave's handler only notes the reply token of each request.
class BrokerHolderTest : public BrokerFixture
{
protected:
    void SetUp() override
    {
        BrokerFixture::SetUp();
        master = std::make_unique<Broker>(base, Master, [](Message&) {});
        auto slave = std::make_shared<Broker>(base, Slave, [this](Message& m) {
            std::lock_guard lock(tokenMutex);
            token = m.replyTo;
            tokenSeen.notify_all();
        });
        // The weak pointer watches the slave's lifetime without counting as a handle. The local
        // pointer is moved into the holder, since a copy would leave one more handle until SetUp
        // returns.
        weakSlave = slave;
        setBroker(std::move(slave));
    }
    void TearDown() override
    {
        // A test may have emptied the holder already, so null is normal here.
        if (auto slave = takeBroker())
            slave.reset();
        master.reset();
        BrokerFixture::TearDown();
    }

    uint64_t waitForToken()
    {
        std::unique_lock lock(tokenMutex);
        // The predicate also covers a request that arrived before this call. Token 0 means none
        // yet; on a time-out the expectation fails and 0 is returned.
        EXPECT_TRUE(tokenSeen.wait_for(lock, std::chrono::seconds(30), [this] { return token != 0; }));
        return token;
    }

    // A synchronous request from the master on a thread of its own.
    std::future<Message> ask(int seconds)
    {
        return std::async(std::launch::async, [this, seconds] {
            Message reply;
            master->send_message_sync(M2S_DoDialog, 0, nullptr, 0, reply, seconds);
            return reply;
        });
    }

    std::unique_ptr<Broker> master;
    std::weak_ptr<Broker> weakSlave;
    std::mutex tokenMutex;
    std::condition_variable tokenSeen;
    uint64_t token = 0;
};

TEST_F(BrokerHolderTest, ReplyThroughTheHolderReachesTheWaitingSender)
{
    auto answer = ask(30);
    sendReply(S2M_Ok, waitForToken());
    EXPECT_EQ(answer.get().type, S2M_Ok);
}

TEST_F(BrokerHolderTest, HandleTakenBeforeTakeBrokerKeepsTheBrokerUsable)
{
    auto answer = ask(30);
    const uint64_t replyTo = waitForToken();

    std::shared_ptr<Broker> handle = broker();
    std::shared_ptr<Broker> taken = takeBroker();
    ASSERT_EQ(taken, handle);
    taken.reset();
    EXPECT_EQ(broker(), nullptr);
    sendReply(S2M_Ok, replyTo); // dropped: the holder is empty

    handle->send_message_async(S2M_Ok, replyTo, nullptr, 0);
    EXPECT_EQ(answer.get().type, S2M_Ok);
}

TEST_F(BrokerHolderTest, BrokerDiesExactlyWithItsLastHandle)
{
    std::shared_ptr<Broker> handle = broker();
    std::shared_ptr<Broker> taken = takeBroker();
    // Both handle and taken own the broker, so the wait has to run out and return false.
    EXPECT_FALSE(waitLastHandle(taken, std::chrono::milliseconds(20)));
    taken.reset();
    EXPECT_FALSE(weakSlave.expired());
    handle.reset();
    EXPECT_TRUE(weakSlave.expired());
}

TEST_F(BrokerHolderTest, LastHandleWaitEndsWhenTheOtherHandleGoes)
{
    std::shared_ptr<Broker> handle = broker();
    std::shared_ptr<Broker> taken = takeBroker();
    auto release = std::async(std::launch::async, [&handle] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        handle.reset();
    });
    EXPECT_TRUE(waitLastHandle(taken, std::chrono::seconds(30)));
    // The worker resets this test's local variable by reference, so it must finish before that
    // variable goes.
    release.get();
}

// No broker at all: replies vanish without an exception and without a line in the trace log.
TEST(BrokerHolder, EmptyHolderDropsRepliesQuietly)
{
    Kesto::VRPC::Testing::TempDir dir;
    const std::string log = dir.file("trace.log");
    ::setenv("KESTO_RPC_LOG", "1", 1);
    setThunkPaths(log.c_str(), "");
    setBroker(nullptr);

    EXPECT_NO_THROW(sendReply(S2M_Ok, 42));
    EXPECT_NO_THROW(sendReply(S2M_Rendered, 43, Payload(1000, 7)));
    // A log file that was never created passes, as does an empty one.
    EXPECT_FALSE(std::filesystem::exists(log) && std::filesystem::file_size(log) > 0);
    setThunkPaths("", "");
}

} // namespace
