// The other end of a VRPC connection for tests and the benchmark.
//
//   vrpc_peer <master|slave> <base path> <mode> [mode argument] [options]
//
// Slave modes: echo, reverse N, silent, delay MS, quit, die-on TYPE, raw-xlen V, unexpected.
// Master mode: idle (holds the connection until it shuts down).
// Options: --slot-ms N, --watchdog-ms N, --slice-ms N, --eraser-ms N, --log PATH,
// --stream-from BYTES (payloads of that size on are written with streaming stores).
// Prints "ready" once its broker exists and exits 0 when the connection shuts down.

#include "VRPC/Broker.h"
#include "VRPC/MsgType.h"
#include "VRPC/StreamCopy.h"
#include "VRPC/Thunk.h"
#include "VRPC/TimeLimits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Kesto::VRPC;

namespace {

constexpr int32_t kReplyOffset = 256; // a request's answer type: S2M_Started is M2S_Handshake + 256

std::atomic<Broker*> peerBroker{nullptr};
std::string mode;
long modeArgument = 0;
std::vector<Message> held; // requests kept back by "reverse"

Broker& broker()
{
    Broker* b;
    while (!(b = peerBroker.load()))
        std::this_thread::yield(); // a request may arrive before the constructor has returned
    return *b;
}

void echo(const Message& m)
{
    broker().send_message_async(m.type + kReplyOffset, m.replyTo, m.extra.data(), m.xlen);
}

void writeRawReply(const Message& m, int32_t xlen)
{
    Pump& out = broker().base()->out();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    if (out.acquire_slot(deadline, {}) != Pump::WaitResult::Acquired)
        std::_Exit(4);
    uint8_t* slot = out.slot();
    int32_t type = m.type + kReplyOffset;
    std::memcpy(slot + 0, &m.replyTo, 8);
    uint64_t zero = 0;
    std::memcpy(slot + 8, &zero, 8);
    std::memcpy(slot + 16, &xlen, 4);
    std::memcpy(slot + 24, &type, 4);
    out.post_message();
}

void handle(Message& m)
{
    if (mode == "echo") {
        echo(m);
    } else if (mode == "reverse") {
        held.push_back(std::move(m));
        if (long(held.size()) == modeArgument) {
            for (auto it = held.rbegin(); it != held.rend(); ++it)
                echo(*it);
            held.clear();
        }
    } else if (mode == "delay") {
        std::this_thread::sleep_for(std::chrono::milliseconds(modeArgument));
        echo(m);
    } else if (mode == "quit") {
        broker().send_message_async(S2M_Exiting, 0, nullptr, 0);
        broker().stop();
    } else if (mode == "die-on") {
        if (m.type == modeArgument)
            ::_exit(3);
        echo(m);
    } else if (mode == "raw-xlen") {
        writeRawReply(m, int32_t(modeArgument));
    } else if (mode == "unexpected") {
        echo(m);
    }
    // "silent" never answers; a master ("idle") ignores what the slave sends.
}

int usage()
{
    std::fprintf(stderr, "usage: vrpc_peer <master|slave> <base> <mode> [argument] [--slot-ms N] "
                         "[--watchdog-ms N] [--slice-ms N] [--eraser-ms N] [--log PATH] "
                         "[--stream-from BYTES]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    TimeLimits limits;
    std::string logPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0) {
            if (i + 1 >= argc)
                return usage();
            std::string value = argv[++i];
            if (arg == "--slot-ms")
                limits.slot = std::chrono::milliseconds(std::stol(value));
            else if (arg == "--watchdog-ms")
                limits.watchdog = std::chrono::milliseconds(std::stol(value));
            else if (arg == "--slice-ms")
                limits.slice = std::chrono::milliseconds(std::stol(value));
            else if (arg == "--eraser-ms")
                limits.eraser = std::chrono::milliseconds(std::stol(value));
            else if (arg == "--log")
                logPath = value;
            else if (arg == "--stream-from")
                set_stream_threshold_for_testing(std::stoull(value));
            else
                return usage();
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 3)
        return usage();
    const bool master = positional[0] == "master";
    if (!master && positional[0] != "slave")
        return usage();
    mode = positional[2];
    if (positional.size() > 3)
        modeArgument = std::stol(positional[3]);

    set_time_limits_for_testing(limits);
    setThunkPaths(logPath.c_str(), "");
    if (master)
        thunkRole = 'M';

    auto* b = new Broker(positional[1], master ? Master : Slave, handle);
    peerBroker = b;
    std::printf("ready\n");
    std::fflush(stdout);

    if (mode == "unexpected") {
        const char text[] = "unasked";
        b->send_message_async(S2M_Ok, 0, text, int32_t(sizeof text));
        b->send_message_async(S2M_ParamStr, 0xfeedULL, text, int32_t(sizeof text)); // no such waiter
    }

    // Polled ever more slowly while nothing happens: the idle-CPU test measures this process too.
    auto poll = std::chrono::milliseconds(10);
    while (!processShutdown) {
        std::this_thread::sleep_for(poll);
        poll = std::min(poll * 2, std::chrono::milliseconds(1000));
    }
    delete b;
    return 0;
}
