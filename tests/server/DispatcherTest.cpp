// The dispatcher in this process, its replies caught before they reach a broker.

#include "ValuesTree.h"

#include "VRPC/Broker.h"
#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "imaging/effect/WorkArea.h"
#include "server/brokerholder.h"
#include "server/dispatcher.h"
#include "server/paramdefs.h"
#include "server/renderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Kesto;
using namespace std::chrono_literals;

namespace {

struct Reply
{
    int32_t type;
    uint64_t replyTo;
    VRPC::Payload bytes;
    // Takes the payload as raw characters by its length; no terminator is expected.
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

// Sends one message at a time through vrpc_dispatcher and blocks until the sink has seen a reply
// with the same token. This covers requests answered within the call as well as those answered
// later from another thread.
class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setReplySinkForTesting([this](int32_t type, uint64_t replyTo, const VRPC::Payload &bytes) {
            std::lock_guard lock(mutex);
            replies.push_back({type, replyTo, bytes});
            arrived.notify_all();
        });
    }
    void TearDown() override
    {
        // A render still running could reply through the sink, which captures this fixture, so
        // renders must finish before the sink is taken away.
        waitRendersIdle(30s);
        setReplySinkForTesting({});
        // The host kind and the parent id are process-wide and would leak into the next test.
        hostKind.store(0);
        VRPC::thunkParent = 0;
    }

    // Dispatches one request and returns its reply.
    Reply dispatch(int32_t type, const VRPC::Payload &payload)
    {
        VRPC::Message msg;
        msg.type = type;
        // A fresh token for each request, starting at 101, keeps an earlier reply from being taken
        // for this one.
        msg.replyTo = ++token;
        // The length field has to agree with the payload, since both describe the same bytes.
        msg.xlen = int32_t(payload.size());
        msg.extra = payload;
        vrpc_dispatcher(msg);
        std::unique_lock lock(mutex);
        // Looking at the last reply is enough because requests are not overlapped. After 30
        // seconds without an answer the test is marked failed and gets a blank reply of type 0, so
        // the caller can go on to its own checks.
        const bool answered = arrived.wait_for(
            lock, 30s, [&] { return !replies.empty() && replies.back().replyTo == token; });
        EXPECT_TRUE(answered) << type;
        return answered ? replies.back() : Reply {0, 0, {}};
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Reply> replies;
    uint64_t token = 100;
};

TEST_F(DispatcherTest, HandshakeTakesTheParentAndAnswersWithThePid)
{
    const Reply full = dispatch(VRPC::M2S_Handshake, VRPC::make_handshake(4242));
    EXPECT_EQ(full.type, VRPC::S2M_Started);
    ASSERT_EQ(full.bytes.size(), 8u);
    EXPECT_EQ(VRPC::read_started(full.bytes.data(), 8), uint64_t(::getpid()));
    EXPECT_EQ(VRPC::thunkParent.load(), 4242u);

    // Two bytes are too few for a parent id. The request is still answered, and the parent becomes
    // 0 instead of staying at 4242 from the first handshake.
    const Reply shortOne = dispatch(VRPC::M2S_Handshake, {0x01, 0x02});
    EXPECT_EQ(shortOne.type, VRPC::S2M_Started);
    EXPECT_EQ(VRPC::thunkParent.load(), 0u);
}

TEST_F(DispatcherTest, ParamsSetupSetsTheHostKindOnlyFromFourBytes)
{
    const std::string definitions = VRPC::serialize(buildParamDefinitions());
    struct Case
    {
        VRPC::Payload payload;
        int kindAfter;
    };
    // The rows depend on their order. The first sets 4, the empty and the three-byte payloads must
    // leave that 4 alone, and the last shows that a full payload can still change it. A partial
    // read of {7, 0, 0} would show up as 7.
    const Case cases[] = {
        {VRPC::make_params_setup(4), 4},
        {{}, 4},
        {{7, 0, 0}, 4},
        {VRPC::make_params_setup(3), 3},
    };
    for (const Case &c : cases) {
        const Reply reply = dispatch(VRPC::M2S_ParamsSetup, c.payload);
        EXPECT_EQ(reply.type, VRPC::S2M_ParamStr);
        EXPECT_EQ(reply.text(), definitions);
        EXPECT_EQ(hostKind.load(), c.kindAfter) << c.payload.size();
    }
}

TEST_F(DispatcherTest, ChangesAndUpdatesAreAlwaysAnswered)
{
    const std::string garbage = "param { id {{{ \"";
    struct Case
    {
        const char *what;
        int32_t type;
        VRPC::Payload payload;
        bool emptyText;
    };
    // Rows with emptyText false check the reply type alone, because their text may hold changes.
    // The short ParamChanged payloads and the unreadable UpdateUI text must still produce an
    // answer, or a waiting host would hang.
    const Case cases[] = {
        {"ParamChanged of 8 bytes", VRPC::M2S_ParamChanged, VRPC::Payload(8, 0), true},
        {"ParamChanged of 11 bytes", VRPC::M2S_ParamChanged, VRPC::Payload(11, 0), true},
        {"ParamChanged, text that does not parse", VRPC::M2S_ParamChanged,
         VRPC::make_param_changed(5, garbage), false},
        {"UpdateUI with garbage", VRPC::M2S_UpdateUI, VRPC::make_text_payload(garbage), true},
        {"UpdateUI with values", VRPC::M2S_UpdateUI,
         VRPC::make_text_payload(
             VRPC::serialize(ServerTest::valuesOf(ServerTest::presetRecord(1), 1))),
         true},
        {"a preset chosen", VRPC::M2S_ParamChanged,
         VRPC::make_param_changed(
             1, VRPC::serialize(ServerTest::valuesOf(ServerTest::customRecord(), 2))),
         false},
    };
    for (const Case &c : cases) {
        const Reply reply = dispatch(c.type, c.payload);
        EXPECT_EQ(reply.type, VRPC::S2M_ParamChanges) << c.what;
        if (c.emptyText) {
            EXPECT_EQ(reply.text(), "") << c.what;
        }
    }
}

TEST_F(DispatcherTest, RenderThatCannotBeServedGetsTheFailureReply)
{
    // Twelve 0xFF bytes do not form a request that can be rendered; the answer must match the
    // standard failure reply byte for byte.
    const Reply reply = dispatch(VRPC::M2S_Render, VRPC::Payload(12, 0xFF));
    EXPECT_EQ(reply.type, VRPC::S2M_Rendered);
    EXPECT_EQ(reply.bytes, VRPC::make_failed_render_reply());
}

TEST_F(DispatcherTest, QuitAnswersWithoutABroker)
{
    const Reply reply = dispatch(VRPC::M2S_Quit, {});
    EXPECT_EQ(reply.type, VRPC::S2M_Exiting);
    EXPECT_TRUE(reply.bytes.empty());
}

} // namespace
