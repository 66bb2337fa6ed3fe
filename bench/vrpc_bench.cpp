// Round trip of one 4K RGBA8 frame through a VRPC connection (the benchmark process is the
// master, vrpc_peer echoes), next to the four plain copies that such a trip makes at least:
// into the request slot, out of it, into the reply slot, out of it.
//
// Mailbox files go to $VRPC_BENCH_DIR, else /dev/shm, else the temporary directory.

#include "PeerProcess.h"

#include "VRPC/Broker.h"
#include "VRPC/MsgType.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Kesto::VRPC;

namespace {

constexpr size_t kFrameBytes = size_t(3840) * 2160 * 4; // 33,177,600

std::filesystem::path mailboxDirectory()
{
    if (const char* dir = std::getenv("VRPC_BENCH_DIR"))
        return dir;
    if (std::filesystem::is_directory("/dev/shm"))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// One connection for the whole run: files, broker and peer are set up once, like a
// plug-in's connection that serves many frames.
struct Connection {
    Connection()
    {
        base = (mailboxDirectory() / ("vrpc-bench-" + std::to_string(::getpid()))).string();
        broker = std::make_unique<Broker>(base, Master, [](Message&) {});
        peer = std::make_unique<Testing::PeerProcess>(std::vector<std::string>{"slave", base, "echo"});
    }
    ~Connection()
    {
        broker.reset(); // the stop sequence lets the peer exit on its own
        peer->wait();
    }
    std::string base;
    std::unique_ptr<Broker> broker;
    std::unique_ptr<Testing::PeerProcess> peer;
};

Connection& connection()
{
    static Connection c;
    return c;
}

std::vector<uint8_t> frame()
{
    std::vector<uint8_t> bytes(kFrameBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31 + (i >> 12));
    return bytes;
}

void BM_VrpcRoundTrip4K(benchmark::State& state)
{
    Broker& broker = *connection().broker;
    const std::vector<uint8_t> request = frame();
    Message reply;
    // The first trip touches the mappings and the buffers; later ones reuse them.
    broker.send_message_sync(M2S_Render, 0, request.data(), int32_t(request.size()), reply, 0);
    if (reply.extra != request) {
        state.SkipWithError("echo does not match the request");
        return;
    }
    for (auto _ : state) {
        broker.send_message_sync(M2S_Render, 0, request.data(), int32_t(request.size()), reply, 0);
        benchmark::DoNotOptimize(reply.extra.data());
    }
    if (reply.xlen != int32_t(kFrameBytes))
        state.SkipWithError("connection lost");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

void BM_Memcpy4x4K(benchmark::State& state)
{
    std::vector<uint8_t> a = frame();
    std::vector<uint8_t> b(kFrameBytes, 0);
    std::memcpy(b.data(), a.data(), kFrameBytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), kFrameBytes);
        std::memcpy(a.data(), b.data(), kFrameBytes);
        std::memcpy(b.data(), a.data(), kFrameBytes);
        std::memcpy(a.data(), b.data(), kFrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}

} // namespace

BENCHMARK(BM_VrpcRoundTrip4K)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy4x4K)->UseRealTime()->Unit(benchmark::kMillisecond);
