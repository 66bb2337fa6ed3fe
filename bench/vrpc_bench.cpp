// Round trip of one RGBA8 frame (1080p and 4K) through a VRPC connection (the benchmark
// process is the master, vrpc_peer echoes), next to the four plain copies that such a trip
// makes at least: into the request slot, out of it, into the reply slot, out of it.
//
// Each round trip may take at most twice its four copies in the same run: `x_memcpy4`, its
// time over the copy row of the same frame size, is judged against that limit. Both frame
// rows also report the memory the machine holds for the connection after its frames: `host_MB`
// and `peer_MB`, the proportional set size of each process without its view of the mailbox
// files, and `files_MB`, the pages of both mailbox files in memory, counted once whether two
// processes map them or none does; `total_MB` is their sum.
//
// The payload rows (1 to 32 MB) time the same round trip with each way of writing the
// payload into a slot, in both processes: plain stores (`BM_VrpcPlainStores`) and streaming
// stores (`BM_VrpcStreamingStores`), side by side for each size. `x_plain`, on the streaming
// row, is its time over the plain one; below 1 streaming wins at that size. The library
// streams from `stream_threshold()` on, which the 1080p and 4K rows follow.
//
// Mailbox files go to $VRPC_BENCH_DIR, else /dev/shm, else the temporary directory.

#include "PeerProcess.h"
#include "ResidentMemory.h"

#include "VRPC/Broker.h"
#include "VRPC/MsgType.h"
#include "VRPC/StreamCopy.h"
#include "bench/runner/BenchRunner.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Kesto::VRPC;

namespace {

constexpr size_t kFrame1080p = size_t(1920) * 1080 * 4; // 8,294,400
constexpr size_t kFrame4K = size_t(3840) * 2160 * 4;    // 33,177,600

std::filesystem::path mailboxDirectory()
{
    if (const char* dir = std::getenv("VRPC_BENCH_DIR"))
        return dir;
    if (std::filesystem::is_directory("/dev/shm"))
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// One connection per run of a row: files, broker and peer are set up before the timed trips,
// like a plug-in's connection that serves many frames, and go with the row, so that what a
// process holds afterwards belongs to this row alone. Both processes write their payloads
// with the same stores: streaming from `streamFrom` bytes on.
struct Connection {
    explicit Connection(size_t streamFrom = stream_threshold())
        : ownThreshold(stream_threshold())
    {
        set_stream_threshold_for_testing(streamFrom);
        base = (mailboxDirectory() / ("vrpc-bench-" + std::to_string(::getpid()))).string();
        broker = std::make_unique<Broker>(base, Master, [](Message&) {});
        peer = std::make_unique<Testing::PeerProcess>(
            std::vector<std::string>{"slave", base, "echo", "--stream-from", std::to_string(streamFrom)});
    }
    ~Connection()
    {
        broker.reset(); // the stop sequence lets the peer exit on its own
        peer->wait();
        set_stream_threshold_for_testing(ownThreshold);
    }
    std::vector<std::string> files() const { return {base + "_m2s", base + "_s2m"}; }

    size_t ownThreshold;
    std::string base;
    std::unique_ptr<Broker> broker;
    std::unique_ptr<Testing::PeerProcess> peer;
};

std::vector<uint8_t> frame(size_t bytes)
{
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(i * 31 + (i >> 12));
    return v;
}

void fourCopies(std::vector<uint8_t>& a, std::vector<uint8_t>& b)
{
    std::memcpy(b.data(), a.data(), a.size());
    std::memcpy(a.data(), b.data(), a.size());
    std::memcpy(b.data(), a.data(), a.size());
    std::memcpy(a.data(), b.data(), a.size());
    benchmark::ClobberMemory();
}

// Times round trips of `frameBytes` on `c`; false, with the row marked failed, when one was
// lost or came back changed.
bool timeRoundTrips(benchmark::State& state, Connection& c, size_t frameBytes)
{
    Broker& broker = *c.broker;
    const std::vector<uint8_t> request = frame(frameBytes);
    Message reply;
    // The first trip touches the mappings and the buffers; later ones reuse them.
    broker.send_message_sync(M2S_Render, 0, request.data(), int32_t(request.size()), reply, 0);
    if (reply.extra != request) {
        state.SkipWithError("echo does not match the request");
        return false;
    }
    for (auto _ : state) {
        broker.send_message_sync(M2S_Render, 0, request.data(), int32_t(request.size()), reply, 0);
        benchmark::DoNotOptimize(reply.extra.data());
    }
    if (reply.xlen != int32_t(frameBytes)) {
        state.SkipWithError("connection lost");
        return false;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frameBytes));
    return true;
}

void roundTrip(benchmark::State& state, size_t frameBytes)
{
    Connection c;
    if (!timeRoundTrips(state, c, frameBytes))
        return;

    // Freed heap memory of earlier rows goes back first, so that it is not counted here.
    ::malloc_trim(0);
    const Kesto::Bench::ConnectionMemory memory
        = Kesto::Bench::connectionMemory(c.peer->pid(), c.files());
    state.counters["host_MB"] = memory.hostMB;
    state.counters["peer_MB"] = memory.peerMB;
    state.counters["files_MB"] = memory.filesMB;
    state.counters["total_MB"] = memory.totalMB();
}

void BM_VrpcRoundTrip1080p(benchmark::State& state)
{
    roundTrip(state, kFrame1080p);
}

void BM_VrpcRoundTrip4K(benchmark::State& state)
{
    roundTrip(state, kFrame4K);
}

void memcpyRow(benchmark::State& state, size_t frameBytes)
{
    std::vector<uint8_t> a = frame(frameBytes);
    std::vector<uint8_t> b(frameBytes, 0);
    fourCopies(a, b);
    for (auto _ : state)
        fourCopies(a, b);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frameBytes));
}

void BM_Memcpy4x1080p(benchmark::State& state)
{
    memcpyRow(state, kFrame1080p);
}

void BM_Memcpy4x4K(benchmark::State& state)
{
    memcpyRow(state, kFrame4K);
}

// The argument is the payload in MB.
void BM_VrpcPlainStores(benchmark::State& state)
{
    Connection c(SIZE_MAX);
    timeRoundTrips(state, c, size_t(state.range(0)) << 20);
}

void BM_VrpcStreamingStores(benchmark::State& state)
{
    Connection c(0);
    timeRoundTrips(state, c, size_t(state.range(0)) << 20);
}

constexpr int kPayloadMB[] = {1, 2, 4, 6, 8, 16, 32};

// Each size's two rows run one after the other, so that both see the same machine.
void registerPayloadRows()
{
    const std::pair<const char*, void (*)(benchmark::State&)> rows[] = {
        {"BM_VrpcPlainStores", BM_VrpcPlainStores},
        {"BM_VrpcStreamingStores", BM_VrpcStreamingStores},
    };
    for (int mb : kPayloadMB) {
        for (const auto& [name, function] : rows)
            benchmark::RegisterBenchmark(name, function)
                ->ArgName("MB")
                ->Arg(mb)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    }
}

std::vector<Kesto::Bench::JudgedRatio> payloadRatios()
{
    std::vector<Kesto::Bench::JudgedRatio> ratios;
    for (int mb : kPayloadMB) {
        const std::string args = "/MB:" + std::to_string(mb);
        ratios.push_back({"BM_VrpcStreamingStores" + args, "BM_VrpcPlainStores" + args, "x_plain",
                          std::nullopt, Kesto::Bench::Statistic::Median});
    }
    return ratios;
}

} // namespace

// Each copy row runs just before the round trips of its size, so that both see the same
// machine and the ratio lands on the round-trip row, beside its memory.
BENCHMARK(BM_Memcpy4x1080p)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VrpcRoundTrip1080p)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy4x4K)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VrpcRoundTrip4K)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::fprintf(stderr, "payloads of %zu bytes on are streamed\n", stream_threshold());
    registerPayloadRows();
    std::vector<Kesto::Bench::JudgedRatio> ratios = {
        {"BM_VrpcRoundTrip1080p", "BM_Memcpy4x1080p", "x_memcpy4", 2.0},
        {"BM_VrpcRoundTrip4K", "BM_Memcpy4x4K", "x_memcpy4", 2.0}};
    for (Kesto::Bench::JudgedRatio& ratio : payloadRatios())
        ratios.push_back(std::move(ratio));
    return Kesto::Bench::runBenchmarks(argc, argv, ratios);
}
