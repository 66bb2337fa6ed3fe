/*
 * Runs a master Broker in this process and checks what it leaves in the two mailbox files, what it
 * writes to the trace and what its callers get back. Where an answer is needed, a child process
 * plays the slave in a mode named on its command line. Tests without a peer rely on nobody
 * emptying m2s, so a sent message can be read at fixed file offsets. The broker is created before
 * the peer in each test that has both, so the peer is destroyed first.
 */
#include "BrokerFixture.h"

#include "VRPC/Limits.h"
#include "VRPC/MsgType.h"

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace Kesto::VRPC;
using namespace Kesto::VRPC::Testing;
using namespace std::chrono;

namespace {

void ignore(Message&) {}

// Collects the requests a master receives.
struct Inbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Message> messages;

    // The returned function keeps a pointer to this Inbox and locks its mutex, so the Inbox has to
    // outlive the broker that calls it.
    MessageHandler handler()
    {
        return [this](Message& m) {
            std::lock_guard lock(mutex);
            messages.push_back(m);
            arrived.notify_all();
        };
    }
    bool waitFor(size_t count, milliseconds timeout = seconds(10))
    {
        std::unique_lock lock(mutex);
        // The predicate is tested under the lock before the first wait, so messages that came
        // earlier count too. The result is false if the timeout passes with fewer than count
        // messages.
        return arrived.wait_for(lock, timeout, [&] { return messages.size() >= count; });
    }
};

} // namespace

class BrokerLayout : public BrokerFixture {};

TEST_F(BrokerLayout, FreshFilesThenMessagesThenPeerPid)
{
    Broker master(base, Master, ignore);
    const uint8_t fresh[16] = {0x01, 0, 0, 0, 0, 0, 0, 0, 0xa0, 0x7e, 0xf9, 0x08, 0, 0, 0, 0};
    for (const std::string& path : {m2s, s2m}) {
        struct stat st;
        // Has to be an ASSERT: if stat fails, st is not filled in and the checks below would read
        // garbage.
        ASSERT_EQ(0, ::stat(path.c_str(), &st)) << path;
        EXPECT_EQ(0600u, st.st_mode & 0777) << path;
        EXPECT_EQ(150568632, st.st_size) << path;
        // st_blocks counts units of 512 bytes, so less than 1 MiB is really allocated although the
        // file is about 150 MB long.
        EXPECT_LT(st.st_blocks * 512, 1 << 20) << "sparse " << path;
        EXPECT_EQ(std::vector<uint8_t>(fresh, fresh + 16), fileBytes(path, 0, 16)) << path;
    }
    // Each side puts its pid into the file it writes. The master writes m2s, and s2m keeps 0 until
    // a slave attaches.
    EXPECT_EQ(uint64_t(::getpid()), fileValue<uint64_t>(m2s, 16));
    EXPECT_EQ(0u, fileValue<uint64_t>(s2m, 16));

    // An async request that nobody reads yet stays in the slot.
    const std::string payload = "twelve bytes";
    master.send_message_async(M2S_ParamChanged, 0, payload.data(), int32_t(payload.size()));
    // The send takes the count at offset 0 from 1 to 0, which marks the slot as taken, and raises
    // the count at offset 4 from 0 to 1 for the reader.
    EXPECT_EQ(0u, fileValue<uint32_t>(m2s, 0));
    EXPECT_EQ(1u, fileValue<uint32_t>(m2s, 4));
    // These 32 bytes start at file offset 24, so index 16 is the length at offset 40 (12 bytes)
    // and index 24 the type at offset 48 (6). The token at offset 32 stays 0 for an async send.
    // The payload follows at 24 + 32 = 56.
    std::vector<uint8_t> expected(32, 0);
    expected[16] = 0x0c;
    expected[24] = 0x06;
    EXPECT_EQ(expected, fileBytes(m2s, 24, 32));
    EXPECT_EQ(bytesOf(payload), fileBytes(m2s, 56, payload.size()));

    // The slave's broker writes its pid into the file it writes; a sync send carries a token.
    PeerProcess peer(peerArgs("slave", {"echo"}));
    EXPECT_EQ(uint64_t(peer.pid()), fileValue<uint64_t>(s2m, 16));
    Message reply;
    // The async message still fills the only slot, so this send can go ahead only once the peer
    // has taken that one out.
    master.send_message_sync(M2S_ParamsSetup, 0, payload.data(), 4, reply, 10);
    EXPECT_EQ(M2S_ParamsSetup + 256, reply.type);
    EXPECT_EQ(bytesOf(payload.substr(0, 4)), reply.extra);
    // The request's header is still in the file after the reply has come, so its token can be
    // compared with the one the reply brought back.
    EXPECT_NE(0u, fileValue<uint64_t>(m2s, 32));
    EXPECT_EQ(reply.waiter, fileValue<uint64_t>(m2s, 32));
}

TEST_F(BrokerLayout, StopSetsTheByteAndPostsBothCounters)
{
    Broker master(base, Master, ignore);
    master.stop();
    EXPECT_EQ(1, fileValue<uint8_t>(m2s, 12));
    // Nobody else uses m2s here, so the counts are exact: offset 0 goes from 1 to 2 and offset 4
    // from 0 to 1.
    EXPECT_EQ(2u, fileValue<uint32_t>(m2s, 0));
    EXPECT_EQ(1u, fileValue<uint32_t>(m2s, 4));
    // Only the byte is checked in s2m, since the master's own reader waits on that file and may
    // already have used up a post.
    EXPECT_EQ(1, fileValue<uint8_t>(s2m, 12));
    EXPECT_TRUE(processShutdown);
    EXPECT_TRUE(capturedAlerts().empty());
}

class BrokerSends : public BrokerFixture {};

TEST_F(BrokerSends, BadArgumentsThrowAndWriteNothing)
{
    Broker master(base, Master, ignore);
    // 56 bytes cover both counters and the whole message header, up to where the payload starts,
    // so a slot taken or a header begun by a rejected send would show.
    const std::vector<uint8_t> before = fileBytes(m2s, 0, 56);
    // Just one byte stands behind lengths of up to INT32_MAX, so the length has to be refused
    // before anything is read through the pointer.
    char byte = 0;
    // The file has 150568632 - 56 = 150568576 bytes behind the header, so the first case is too
    // long by one. INT32_MAX would overflow if a header size were added to it in 32 bits. A null
    // pointer is an error only together with a length other than zero.
    struct Case {
        int32_t xlen;
        const void* extra;
        const char* asyncText;
        const char* syncText;
    } cases[] = {
        {150568577, &byte, "send_message_async -- too big data", "send_message_sync -- too big data"},
        {INT32_MAX, &byte, "send_message_async -- too big data", "send_message_sync -- too big data"},
        {-1, &byte, "send_message_async -- bad length", "send_message_sync -- bad length"},
        {5, nullptr, "send_message_async() - extra is NULL", "send_message_sync() - extra is NULL"},
    };
    for (const Case& c : cases) {
        try {
            master.send_message_async(M2S_ParamChanged, 0, c.extra, c.xlen);
            ADD_FAILURE() << "no exception for xlen " << c.xlen;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(c.asyncText, e.what());
        }
        Message reply;
        try {
            master.send_message_sync(M2S_ParamChanged, 0, c.extra, c.xlen, reply, 1);
            ADD_FAILURE() << "no exception for xlen " << c.xlen;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(c.syncText, e.what());
        }
    }
    EXPECT_EQ(before, fileBytes(m2s, 0, 56));
    const std::string trace = traceText();
    EXPECT_NE(std::string::npos, trace.find("[M]: send_message_async( 6 ) - extra is NULL, xlen = 5\n"));
    EXPECT_NE(std::string::npos, trace.find("[M]: send_message_sync( 6 ) - extra is NULL, xlen = 5\n"));

    // No payload at all is a valid message.
    master.send_message_async(M2S_Quit, 0, nullptr, 0);
    EXPECT_EQ(1u, fileValue<uint32_t>(m2s, 4));
    EXPECT_EQ(0, fileValue<int32_t>(m2s, 40));
}

TEST_F(BrokerSends, MissingBrokerIsReportedBeforeAnyCall)
{
    Message reply;
    // The free functions take the broker as an argument, so a null one can be reported by
    // exception and trace line without a member call on it.
    EXPECT_THROW(send_message_async(nullptr, M2S_Quit, 0, nullptr, 0), std::runtime_error);
    try {
        send_message_sync(nullptr, M2S_Render, 7, nullptr, 0, reply, 0);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("send_message_sync() - this is NULL", e.what());
    }
    const std::string trace = traceText();
    EXPECT_NE(std::string::npos, trace.find("send_message_async( 2, 0, (nil), 0 ) - this is NULL\n"));
    EXPECT_NE(std::string::npos, trace.find("send_message_sync( 5, 7, (nil), 0 ) - this is NULL\n"));
}

namespace {
std::atomic<int> failingReservations{0};
// Returns 0 or an error number, not -1. fetch_sub yields the value before the subtraction: with
// the counter at 1, the first call sees 1 and fails with ENOSPC, the second sees 0 and really
// allocates, and later calls see negative values and allocate too.
int failOnce(int fd, off_t offset, off_t length)
{
    if (failingReservations.fetch_sub(1) > 0)
        return ENOSPC;
    return ::fallocate(fd, 0, offset, length) == 0 ? 0 : errno;
}
} // namespace

TEST_F(BrokerSends, FailedReservationThrowsAndTheNextSendWorks)
{
    Broker master(base, Master, ignore);
    PeerProcess peer(peerArgs("slave", {"echo"}));
    // Set before the hook goes in, so the first reservation made through it is the one that fails.
    // The peer is another process and keeps its own reserve function.
    failingReservations = 1;
    set_pump_reserve_function_for_testing(&failOnce);
    const std::string payload = "frame";
    Message reply;
    try {
        master.send_message_sync(M2S_Render, 0, payload.data(), int32_t(payload.size()), reply, 10);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Pump: no space for message", e.what());
    }
    EXPECT_EQ(1u, fileValue<uint32_t>(m2s, 0)); // the slot was given back
    // Would find no free slot if the failed send had kept the one it took.
    master.send_message_sync(M2S_Render, 0, payload.data(), int32_t(payload.size()), reply, 10);
    set_pump_reserve_function_for_testing(nullptr);
    EXPECT_EQ(M2S_Render + 256, reply.type);
    EXPECT_EQ(bytesOf(payload), reply.extra);
    EXPECT_FALSE(processShutdown);
}

class BrokerExchange : public BrokerFixture {};

TEST_F(BrokerExchange, RepliesFindTheirSendersByToken)
{
    Broker master(base, Master, ignore);
    constexpr int kThreads = 8;
    PeerProcess peer(peerArgs("slave", {"reverse", std::to_string(kThreads)}));
    // Both vectors get their full size before the threads start, so no element moves while a
    // thread uses its own.
    std::vector<Message> replies(kThreads);
    std::vector<std::string> payloads(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Length and letter both depend on i, from 9 bytes for thread 0 to 7009 for thread 7, so a
        // reply handed to the wrong sender cannot compare equal.
        payloads[i] = "payload " + std::to_string(i) + std::string(size_t(i) * 1000, char('a' + i));
        threads.emplace_back([&, i] {
            master.send_message_sync(M2S_ParamChanged, 0, payloads[i].data(), int32_t(payloads[i].size()),
                                     replies[i], 0);
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(S2M_ParamChanges, replies[i].type) << i;
        EXPECT_EQ(bytesOf(payloads[i]), replies[i].extra) << i;
    }
}

TEST_F(BrokerExchange, ReplyBufferIsReusedAcrossCalls)
{
    Broker master(base, Master, ignore);
    PeerProcess peer(peerArgs("slave", {"echo"}));
    Message reply;
    // The payloads shrink from 100000 bytes to 10 to none, so bytes left over from an earlier
    // reply would make extra too long.
    for (const std::string& payload : {std::string(100000, 'a'), std::string(10, 'b'), std::string()}) {
        master.send_message_sync(M2S_ParamChanged, 0, payload.data(), int32_t(payload.size()), reply, 10);
        EXPECT_EQ(S2M_ParamChanges, reply.type);
        EXPECT_EQ(int32_t(payload.size()), reply.xlen);
        EXPECT_EQ(bytesOf(payload), reply.extra);
    }
}

TEST_F(BrokerExchange, RequestsFromTheSlaveReachTheHandlerAndStrayRepliesAreDropped)
{
    // Declared before the broker so that it is destroyed after it, as the handler uses it from the
    // broker's receiver.
    Inbox inbox;
    Broker master(base, Master, inbox.handler());
    PeerProcess peer(peerArgs("slave", {"unexpected"}));
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(S2M_Ok, inbox.messages[0].type);
    // The peer's text arrives with its terminating zero, 8 bytes in all.
    EXPECT_EQ(bytesOf(std::string("unasked") + '\0'), inbox.messages[0].extra);
    // The stray reply is dropped; the connection keeps working.
    Message reply;
    master.send_message_sync(M2S_DoDialog, 0, nullptr, 0, reply, 10);
    EXPECT_EQ(M2S_DoDialog + 256, reply.type);
    // The peer's stray reply and its answer to us queue for the same slot in either order.
    EXPECT_TRUE(waitUntil(
        [&] { return traceText().find("reply for no pending waiter dropped") != std::string::npos; }));
    // Being the last local, the lock is released before the broker's destructor joins the
    // receiver, which may need this mutex in the handler.
    std::lock_guard lock(inbox.mutex);
    EXPECT_EQ(1u, inbox.messages.size()); // a reply never reaches the handler
}

TEST_F(BrokerExchange, QuitStopsTheSlaveFromItsHandler)
{
    Broker master(base, Master, ignore);
    PeerProcess peer(peerArgs("slave", {"quit"}));
    master.send_message_async(M2S_Quit, 0, nullptr, 0);
    int status = peer.wait();
    // wait() gives the raw status, and WEXITSTATUS has a meaning only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    // The slave's stop reaches this process through the reader, which may notice it only after the
    // peer has exited.
    EXPECT_TRUE(waitUntil([] { return processShutdown.load(); }));
    // The answer was written, though the reader may stop on the shutdown byte before it.
    EXPECT_EQ(0u, fileValue<uint64_t>(s2m, 24));
    EXPECT_EQ(int32_t(S2M_Exiting), fileValue<int32_t>(s2m, 48));
    EXPECT_EQ(1, fileValue<uint8_t>(s2m, 12));
    EXPECT_NE(std::string::npos, traceText().find("[M]: Pump::Reader(): shutdown encountered\n"));
}

TEST_F(BrokerExchange, StopInsideTheHandlerReturnsAtOnce)
{
    // These outlive the inner block, and with it the receiver that runs the handler. The handler
    // is built before the broker exists, so it gets the address through self and spins until it is
    // stored.
    std::atomic<Broker*> self{nullptr};
    std::atomic<int64_t> stopMicros{-1};
    std::atomic<bool> handlerReturned{false};
    {
        Broker master(base, Master, [&](Message&) {
            while (!self.load())
                std::this_thread::yield();
            auto start = steady_clock::now();
            // Called on the receiver itself, so a stop that waited for the receiver to end would
            // wait for its own caller. The limit checked below is 200000 microseconds, or 0.2 s.
            self.load()->stop();
            stopMicros = duration_cast<microseconds>(steady_clock::now() - start).count();
            handlerReturned = true;
        });
        self = &master;
        PeerProcess peer(peerArgs("slave", {"unexpected"}));
        ASSERT_TRUE(waitUntil([&] { return handlerReturned.load(); }));
    } // the destructor joins the receiver
    // The initial -1 would fail here, so this also proves that the handler got past stop().
    EXPECT_GE(stopMicros.load(), 0);
    EXPECT_LT(stopMicros.load(), 200000);
    EXPECT_TRUE(processShutdown);
}

class BrokerBadPeer : public BrokerFixture, public ::testing::WithParamInterface<int64_t> {};

TEST_P(BrokerBadPeer, HeaderWithImpossibleLengthStopsTheConnection)
{
    Broker master(base, Master, ignore);
    PeerProcess peer(peerArgs("slave", {"raw-xlen", std::to_string(GetParam())}));
    Message reply;
    // A value the send has to overwrite, so that Msg_None below is known to come from the call. A
    // stopped connection makes the sync send return an empty reply, not throw or wait on.
    reply.type = 99;
    master.send_message_sync(M2S_ParamsSetup, 0, nullptr, 0, reply, 0);
    EXPECT_EQ(Msg_None, reply.type);
    EXPECT_TRUE(reply.extra.empty());
    EXPECT_TRUE(processShutdown);
    EXPECT_NE(std::string::npos, traceText().find("[M]: Pump::Reader(): bad xlen " + std::to_string(GetParam()) + "\n"));
    EXPECT_EQ(0, WEXITSTATUS(peer.wait())); // the peer saw the shutdown bytes
}

// Just below zero, one byte more than fits behind the header, and the lowest 32-bit value.
INSTANTIATE_TEST_SUITE_P(Lengths, BrokerBadPeer, ::testing::Values(-1, 150568577, INT32_MIN));
