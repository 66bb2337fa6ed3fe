#include "RenderTestSupport.h"

#include "BrokerFixture.h"

#include "server/presets/presets.h"

#include "VRPC/MsgType.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/wait.h>

using namespace Kesto;
using namespace Kesto::VRPC;
using Kesto::Testing::defaultValues;
using Kesto::Testing::expectedReply;
using Kesto::Testing::renderRequest;
using Kesto::VRPC::Testing::BrokerFixture;
using Kesto::VRPC::Testing::PeerProcess;

namespace {

class RenderWireTest : public BrokerFixture
{};

// Two render requests in flight at once over a real connection: each synchronous call gets
// its own frame back, whichever render finishes first.
TEST_F(RenderWireTest, ConcurrentRequestsEachGetTheirOwnFrame)
{
    auto master = std::make_unique<Broker>(base, Master, [](Message&) {});
    PeerProcess slave(RENDER_SLAVE_PATH, {base, "--log", log});

    const std::string text = serialize(defaultValues());
    FilterParams params = presetToParams(builtinPresets().front());
    clampToRanges(params);

    const auto renderOver = [&](int width, int height) {
        return std::async(std::launch::async, [&, width, height] {
            const Payload request = renderRequest(width, height, text);
            Message reply;
            master->send_message_sync(M2S_Render, 0, request.data(), int32_t(request.size()),
                                      reply, 120);
            return reply;
        });
    };
    auto wide = renderOver(64, 48);
    auto tall = renderOver(48, 64);
    const Message wideReply = wide.get();
    const Message tallReply = tall.get();

    EXPECT_EQ(wideReply.type, S2M_Rendered);
    EXPECT_EQ(tallReply.type, S2M_Rendered);
    EXPECT_TRUE(wideReply.extra == expectedReply(64, 48, params));
    EXPECT_TRUE(tallReply.extra == expectedReply(48, 64, params));

    // As the plug-in does: quit without waiting for the answer, which races the shutdown.
    master->send_message_async(M2S_Quit, 0, nullptr, 0);
    const int status = slave.wait(std::chrono::seconds(60));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
