// A render through a spawned VyroVideoMain against the effect alone, on the same 1920 x 1080
// frame with the "Kesto Default" values: the two mailbox copies of a frame should stay small
// next to the effect itself, so a frame of a warm server may take at most 1.1 times the effect
// alone. That ratio, `server_over_filter`, is judged on the server's row.

#include "RenderTestSupport.h"
#include "ResidentMemory.h"
#include "ServerProcess.h"

#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "bench/runner/BenchRunner.h"
#include "imaging/effect/applyFilter.h"
#include "server/presets/presets.h"
#include "server/renderer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Kesto;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// utime + stime of a process in clock ticks, or -1.
long long cpuTicks(pid_t pid)
{
    const std::string stat = ServerTest::readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Fields after the command: state is field 3, utime 14, stime 15.
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(stat.c_str() + close + 2,
                    "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime)
        != 2)
        return -1;
    return (long long)(utime + stime);
}

// Watches the server, waits for its handshake and sends the parameter setup; false (with the
// benchmark marked skipped) when the server did not start.
bool setUpServer(benchmark::State &state, ServerTest::Master &master,
                 const ServerTest::ServerProcess &server)
{
    master.watch(server.pid());
    if (master.handshake().type != VRPC::S2M_Started) {
        state.SkipWithError("the render server did not start");
        return false;
    }
    master.send(VRPC::M2S_ParamsSetup, VRPC::make_params_setup());
    return true;
}

void BM_ServerRender1080p(benchmark::State &state)
{
    ServerTest::Master master;
    ServerTest::ServerProcess server(master.dir(), master.serverArgs());
    if (!setUpServer(state, master, server))
        return;

    // The idle server's share of one core while nothing is asked of it.
    const long long before = cpuTicks(server.pid());
    std::this_thread::sleep_for(2s);
    const long long after = cpuTicks(server.pid());
    const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
    state.counters["idle_cpu_percent"]
        = before < 0 || after < 0 ? -1.0 : 100.0 * double(after - before) / (2.0 * ticksPerSecond);

    const VRPC::Payload request
        = Testing::renderRequest(kWidth, kHeight, VRPC::serialize(Testing::defaultValues()));
    VRPC::Message reply;
    // A warm server: its first frame also sets up the work memory and the threads, which a
    // frame of its own, BM_ServerFrames, measures.
    master.broker().send_message_sync(VRPC::M2S_Render, 0, request.data(), int32_t(request.size()),
                                      reply, 0);
    for (auto _ : state) {
        master.broker().send_message_sync(VRPC::M2S_Render, 0, request.data(),
                                          int32_t(request.size()), reply, 0);
        if (reply.type != VRPC::S2M_Rendered) {
            state.SkipWithError("no S2M_Rendered");
            break;
        }
        benchmark::DoNotOptimize(reply.extra.data());
    }
    master.broker().send_message_async(VRPC::M2S_Quit, 0, nullptr, 0);
    server.wait(10s);
}

// A field of /proc/<pid>/status in kB ("VmHWM", "VmRSS"), or -1.
double statusKb(pid_t pid, const char *field)
{
    const std::string status = ServerTest::readFile("/proc/" + std::to_string(pid) + "/status");
    const std::string key = std::string(field) + ":";
    const size_t at = status.find(key);
    return at == std::string::npos ? -1.0 : std::atof(status.c_str() + at + key.size());
}

// A fresh render server's first frame against its later ones, and its memory after them, at
// 1920 x 1080 and 3840 x 2160. Its first frame may take at most 1.5 times a warm one; as both
// come from the one row, `first_over_warm` is a counter of that row, not judged against
// another case. The memory: its peak and current resident set (VmHWM, VmRSS, the mapped
// pages of both mailboxes included), and what the machine holds for the connection: the
// proportional set size of this process (the host) and of the server without their views of
// the mailbox files, and those files' pages in memory, counted once.
void BM_ServerFrames(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    ServerTest::Master master;
    ServerTest::ServerProcess server(master.dir(), master.serverArgs());
    if (!setUpServer(state, master, server))
        return;
    const VRPC::Payload request
        = Testing::renderRequest(width, height, VRPC::serialize(Testing::defaultValues()));
    VRPC::Message reply;
    auto render = [&] {
        const auto start = std::chrono::steady_clock::now();
        master.broker().send_message_sync(VRPC::M2S_Render, 0, request.data(),
                                          int32_t(request.size()), reply, 0);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    const double first = render();
    if (reply.type != VRPC::S2M_Rendered) {
        state.SkipWithError("no S2M_Rendered");
        return;
    }
    double warm = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        warm += render();
        ++frames;
        if (reply.type != VRPC::S2M_Rendered) {
            state.SkipWithError("no S2M_Rendered");
            break;
        }
    }
    state.counters["first_ms"] = first;
    if (frames > 0)
        state.counters["first_over_warm"] = first / (warm / double(frames));
    state.counters["VmHWM_MB"] = statusKb(server.pid(), "VmHWM") / 1024.0;
    state.counters["VmRSS_MB"] = statusKb(server.pid(), "VmRSS") / 1024.0;
    const Bench::ConnectionMemory memory
        = Bench::connectionMemory(server.pid(), {master.base() + "_m2s", master.base() + "_s2m"});
    state.counters["host_MB"] = memory.hostMB;
    state.counters["server_MB"] = memory.peerMB;
    state.counters["files_MB"] = memory.filesMB;
    state.counters["total_MB"] = memory.totalMB();
    master.broker().send_message_async(VRPC::M2S_Quit, 0, nullptr, 0);
    server.wait(10s);
}

// The server's resident memory after a burst of four overlapping 3840 x 2160 renders, next
// to what one area's worth leaves: a fresh server renders one frame and rests
// (`one_area_MB`), then takes the burst, and its resident set is read at once and again
// after a rest of `rest_s` seconds (`after_burst_MB`, `after_rest_MB`). The burst may keep
// its memory only for a few seconds, so after the rest it holds about one area's worth again.
constexpr int kBurst = 4;

void BM_ServerBurst4K(benchmark::State &state)
{
    const auto rest = std::chrono::seconds(state.range(0));
    ServerTest::Master master;
    ServerTest::ServerProcess server(master.dir(), master.serverArgs());
    if (!setUpServer(state, master, server))
        return;
    const VRPC::Payload request
        = Testing::renderRequest(3840, 2160, VRPC::serialize(Testing::defaultValues()));
    auto render = [&] {
        VRPC::Message reply;
        master.broker().send_message_sync(VRPC::M2S_Render, 0, request.data(),
                                          int32_t(request.size()), reply, 0);
        return reply.type == VRPC::S2M_Rendered;
    };
    auto rssMB = [&] { return statusKb(server.pid(), "VmRSS") / 1024.0; };
    if (!render()) {
        state.SkipWithError("no S2M_Rendered");
        return;
    }
    std::this_thread::sleep_for(rest);
    const double one = rssMB();
    double burst = 0.0;
    double rested = 0.0;
    for (auto _ : state) {
        std::atomic<int> rendered {0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kBurst; ++t)
            threads.emplace_back([&] { rendered.fetch_add(render() ? 1 : 0); });
        for (std::thread &thread : threads)
            thread.join();
        if (rendered.load() != kBurst) {
            state.SkipWithError("a render of the burst failed");
            break;
        }
        state.PauseTiming();
        burst = rssMB();
        std::this_thread::sleep_for(rest);
        rested = rssMB();
        state.ResumeTiming();
    }
    state.counters["rest_s"] = double(rest.count());
    state.counters["one_area_MB"] = one;
    state.counters["after_burst_MB"] = burst;
    state.counters["after_rest_MB"] = rested;
    state.counters["VmHWM_MB"] = statusKb(server.pid(), "VmHWM") / 1024.0;
    master.broker().send_message_async(VRPC::M2S_Quit, 0, nullptr, 0);
    server.wait(10s);
}

void BM_ApplyFilter1080p(benchmark::State &state)
{
    const std::vector<uint8_t> frame = Testing::testFrame(kWidth, kHeight, kWidth * 4);
    std::vector<uint8_t> out(frame.size());
    const FilterParams params = renderParams(Testing::defaultValues());
    // Warm, like the server above.
    applyFilter(kWidth, kHeight, frame.data(), kWidth * 4, out.data(), kWidth * 4, params);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            applyFilter(kWidth, kHeight, frame.data(), kWidth * 4, out.data(), kWidth * 4, params));
        benchmark::ClobberMemory();
    }
}

// Side by side in one run, so both see the same machine; the effect first, so that the ratio
// lands on the server's row.
BENCHMARK(BM_ApplyFilter1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServerRender1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServerFrames)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ServerBurst4K)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return Kesto::Bench::runBenchmarks(
        argc, argv, {{"BM_ServerRender1080p", "BM_ApplyFilter1080p", "server_over_filter", 1.1}});
}
