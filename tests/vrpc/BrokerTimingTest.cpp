#include "BrokerFixture.h"

#include "VRPC/Linux/Process.h"
#include "VRPC/MsgType.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace Kesto::VRPC;
using namespace Kesto::VRPC::Testing;
using namespace std::chrono;

namespace {

void ignore(Message&) {}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

milliseconds ownCpu()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto micros = [](const timeval& t) { return int64_t(t.tv_sec) * 1000000 + t.tv_usec; };
    return milliseconds((micros(usage.ru_utime) + micros(usage.ru_stime)) / 1000);
}

milliseconds processCpu(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) { // fields 14 and 15: utime, stime
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return milliseconds((utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK));
}

} // namespace

class BrokerTiming : public BrokerFixture {};

TEST_F(BrokerTiming, LimitedSyncSendTimesOutAndStopsTheBroker)
{
    auto broker = std::make_unique<Broker>(base, Master, ignore);
    PeerProcess peer(peerArgs("slave", {"silent"}));
    Message reply;
    reply.type = 42;
    auto start = steady_clock::now();
    broker->send_message_sync(M2S_ParamsSetup, 0, nullptr, 0, reply, 2);
    const auto elapsedMs = duration_cast<milliseconds>(steady_clock::now() - start).count();
    EXPECT_EQ(Msg_None, reply.type);
    EXPECT_GE(elapsedMs, 1990);
    // Near the limit: a wait that runs on to the end of its 5 s slice comes back after
    // 5 s. The 2.5 s to spare are for a loaded machine and a sanitizer build.
    EXPECT_LT(elapsedMs, 4500);
    auto alerts = capturedAlerts();
    ASSERT_EQ(1u, alerts.size());
    EXPECT_TRUE(endsWith(alerts[0], "send_message_sync() timeout (2 seconds), msg 3")) << alerts[0];
    EXPECT_TRUE(processShutdown);

    // The peer sees the shutdown byte and ends; until then it may still touch the
    // control block, so the file is compared only once it is ours alone.
    EXPECT_EQ(0, WEXITSTATUS(peer.wait()));

    // Stopped for good: an async send writes nothing.
    const auto slotBefore = fileBytes(m2s, 0, 64);
    const char text[] = "late";
    broker->send_message_async(M2S_UpdateUI, 0, text, 4);
    EXPECT_EQ(slotBefore, fileBytes(m2s, 0, 64));
    broker.reset(); // joins nothing twice
}

TEST_F(BrokerTiming, SlotTimeOutAlertsShutsDownAndLeavesTheUnreadMessage)
{
    limits.slot = milliseconds(300);
    set_time_limits_for_testing(limits);
    Broker master(base, Master, ignore);
    const std::string unread = "nobody reads this";
    master.send_message_async(M2S_ParamChanged, 0, unread.data(), int32_t(unread.size()));
    const auto slotBefore = fileBytes(m2s, 24, 32 + unread.size());

    // The slot stays taken, so the second writer runs out of time.
    const std::string late = "a later message";
    master.send_message_async(M2S_UpdateUI, 0, late.data(), int32_t(late.size()));

    const auto alerts = capturedAlerts();
    ASSERT_EQ(1u, alerts.size());
    EXPECT_TRUE(endsWith(alerts[0], "Writer: s_empty.timed_wait() failed")) << alerts[0];
    EXPECT_TRUE(processShutdown);
    EXPECT_EQ(1, int(fileValue<uint8_t>(m2s, 12))); // the peer sees the shutdown too
    EXPECT_EQ(slotBefore, fileBytes(m2s, 24, 32 + unread.size()));
}

TEST_F(BrokerTiming, ReplyLandingAtTheLimitNeverDeadlocks)
{
    limits.syncSecond = milliseconds(30);
    set_time_limits_for_testing(limits);
    int answered = 0;
    for (int run = 0; run < 50; ++run) {
        const int delay = 25 + run % 11; // around the 30 ms limit
        {
            Broker master(base, Master, ignore);
            PeerProcess peer(peerArgs("slave", {"delay", std::to_string(delay)}));
            Message reply;
            master.send_message_sync(M2S_ParamsSetup, 0, nullptr, 0, reply, 1);
            ASSERT_TRUE(reply.type == Msg_None || reply.type == M2S_ParamsSetup + 256) << reply.type;
            answered += reply.type != Msg_None;
        }
    }
    RecordProperty("answered", answered);
}

TEST_F(BrokerTiming, StopReleasesAPendingWaiterAtOnceWithoutAlert)
{
    Broker master(base, Master, ignore);
    PeerProcess peer(peerArgs("slave", {"silent"}));
    Message reply;
    std::thread waiter([&] { master.send_message_sync(M2S_DoDialog, 0, nullptr, 0, reply, 30); });
    std::this_thread::sleep_for(milliseconds(100));
    auto start = steady_clock::now();
    master.stop();
    waiter.join();
    // The waiter's own limit is 30 s; a loaded machine may add a few seconds.
    EXPECT_LT(steady_clock::now() - start, milliseconds(5000));
    EXPECT_EQ(Msg_None, reply.type);
    EXPECT_TRUE(capturedAlerts().empty());
}

TEST_F(BrokerTiming, QueuedWritersAreReleasedByStopWithoutAlert)
{
    Broker master(base, Master, ignore);
    const char text[] = "x";
    master.send_message_async(M2S_UpdateUI, 0, text, 1); // nobody reads: the slot stays full
    std::atomic<int> released{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < 6; ++i)
        writers.emplace_back([&] {
            master.send_message_async(M2S_UpdateUI, 0, text, 1);
            ++released;
        });
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(0, released.load());
    auto start = steady_clock::now();
    master.stop();
    // Released by the stop, far sooner than any writer time-out, with room for a loaded
    // machine and a sanitizer build.
    EXPECT_TRUE(waitUntil([&] { return released == 6; }, seconds(10)));
    EXPECT_LT(steady_clock::now() - start, seconds(10));
    for (auto& t : writers)
        t.join();
    EXPECT_TRUE(capturedAlerts().empty());
    EXPECT_EQ(std::string::npos, traceText().find("s_empty.timed_wait() failed"));
}

TEST_F(BrokerTiming, SlaveWatchdogNoticesADeadMaster)
{
    limits.watchdog = milliseconds(500);
    set_time_limits_for_testing(limits);
    thunkRole = 'S';
    thunkParent = 0;
    PeerProcess peer(peerArgs("master", {"idle"}));
    Broker slave(base, Slave, ignore);
    EXPECT_EQ(ProcessHandle(peer.pid()), thunkParent.load());
    std::this_thread::sleep_for(milliseconds(700));
    EXPECT_FALSE(processShutdown); // the master is alive
    peer.kill(SIGKILL);            // not reaped: a zombie must count as dead
    auto start = steady_clock::now();
    // One watchdog interval when idle; without the watchdog it would never come.
    EXPECT_TRUE(waitUntil([] { return processShutdown.load(); }, seconds(10)));
    EXPECT_LT(steady_clock::now() - start, seconds(10));
    thunkParent = 0;
}

TEST_F(BrokerTiming, DeadSlaveEndsANoLimitWait)
{
    limits.slice = milliseconds(1000);
    set_time_limits_for_testing(limits);
    Broker master(base, Master, ignore);
    PeerProcess peer(peerArgs("slave", {"die-on", std::to_string(M2S_Render)}));
    Message reply;
    reply.type = 7;
    std::thread killer([&] {
        std::this_thread::sleep_for(milliseconds(300));
        peer.kill(SIGKILL);
    });
    auto start = steady_clock::now();
    master.send_message_sync(M2S_DoDialog, 0, nullptr, 0, reply, 0);
    EXPECT_EQ(M2S_DoDialog + 256, reply.type); // alive: answered
    master.send_message_sync(M2S_Render, 0, nullptr, 0, reply, 0);
    killer.join();
    EXPECT_EQ(Msg_None, reply.type);
    // About 1.3 s when idle; without the peer check the wait would never end.
    EXPECT_LT(steady_clock::now() - start, seconds(15));
    EXPECT_TRUE(capturedAlerts().empty());
    EXPECT_NE(std::string::npos,
              traceText().find("peer process " + std::to_string(peer.pid()) + " is gone\n"));
    EXPECT_TRUE(processShutdown);
}

TEST_F(BrokerTiming, PeerCheckOfTheOwnerEndsTheWait)
{
    limits.slice = milliseconds(200);
    set_time_limits_for_testing(limits);
    Broker master(base, Master, ignore);
    PeerProcess peer(peerArgs("slave", {"silent"}));
    std::atomic<bool> childRuns{true};
    master.base()->set_peer_check([&] { return childRuns.load(); });
    std::thread stopper([&] {
        std::this_thread::sleep_for(milliseconds(300));
        childRuns = false;
    });
    Message reply;
    master.send_message_sync(M2S_ParamsSetup, 0, nullptr, 0, reply, 0);
    stopper.join();
    EXPECT_EQ(Msg_None, reply.type);
    EXPECT_TRUE(processShutdown);
}

TEST_F(BrokerTiming, IdlePairUsesNoMeasurableCpu)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // Idle cost is a property of the release build: the sanitizers' runtimes add their own
    // CPU time to every wake-up and to their background threads.
    GTEST_SKIP() << "the sanitizer's own background work is not idle";
#endif
    Broker master(base, Master, ignore);
    PeerProcess peer(peerArgs("slave", {"echo"}));
    Message reply;
    master.send_message_sync(M2S_DoDialog, 0, nullptr, 0, reply, 10);
    ASSERT_EQ(M2S_DoDialog + 256, reply.type);
    std::this_thread::sleep_for(milliseconds(100));
    // Load on the machine only ever adds CPU time, so the best of three windows counts; a
    // busy wait would show about 2,000 ms in every one of them.
    milliseconds best = milliseconds::max();
    for (int window = 0; window < 3 && best > milliseconds(20); ++window) {
        const milliseconds ownBefore = ownCpu();
        const milliseconds peerBefore = processCpu(peer.pid());
        std::this_thread::sleep_for(seconds(2));
        best = std::min(best, (ownCpu() - ownBefore) + (processCpu(peer.pid()) - peerBefore));
    }
    EXPECT_LE(best.count(), 20);
    RecordProperty("idle_cpu_ms", int(best.count()));
}
