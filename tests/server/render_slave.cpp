// The render side of a VRPC connection for the render handler's tests:
//
//   render_slave <base path> [--log PATH] [--host-kind N]
//
// A slave broker in the render server's holder that hands every M2S_Render to launchRender
// and answers M2S_Quit with S2M_Exiting. Prints "ready" once the holder is filled and exits 0
// when the connection shuts down and every render has been answered.

#include "server/brokerholder.h"
#include "server/renderer.h"

#include "VRPC/Broker.h"
#include "VRPC/MsgType.h"
#include "VRPC/Thunk.h"
#include "imaging/effect/WorkArea.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace Kesto;
using namespace Kesto::VRPC;

namespace {

void handle(Message& m)
{
    switch (m.type) {
    case M2S_Render:
        launchRender(std::make_unique<Message>(std::move(m)));
        break;
    case M2S_Quit:
        sendReply(S2M_Exiting, m.replyTo);
        if (auto b = broker())
            b->stop();
        break;
    default:
        sendReply(S2M_Ok, m.replyTo);
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_slave <base> [--log PATH] [--host-kind N]\n");
        return 2;
    }
    std::string logPath;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--log")
            logPath = argv[i + 1];
        else if (option == "--host-kind")
            hostKind = std::atoi(argv[i + 1]);
    }
    setThunkPaths(logPath.c_str(), "");

    {
        // Held across the construction, as the render server does: a reply to a request
        // that arrives meanwhile waits for the holder.
        std::lock_guard lock(brokerMutex);
        setBroker(std::make_shared<Broker>(argv[1], Slave, handle));
    }
    std::printf("ready\n");
    std::fflush(stdout);

    while (!processShutdown)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    std::shared_ptr<Broker> last = takeBroker();
    const bool idle = waitRendersIdle(std::chrono::seconds(30))
        && waitLastHandle(last, std::chrono::seconds(30));
    if (!idle) {
        std::fprintf(stderr, "render_slave: renders still running at exit\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
    last.reset();
    return 0;
}
