/*
 * Gives each broker test its own mailbox paths and trace log, and points the process-wide alert
 * sink, log path, role and time limits at them. SetUp installs these settings, the test body then
 * creates a Broker on base and may start a peer with peerArgs, and TearDown puts the sink, limits
 * and paths back. Checks read the mailbox files or the log, polled with waitUntil where another
 * thread or process sets the pace.
 */
#pragma once

#include "PeerProcess.h"
#include "TempDir.h"

#include "VRPC/Broker.h"
#include "VRPC/Thunk.h"
#include "VRPC/TimeLimits.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace Kesto::VRPC::Testing {

// One connection's files and trace log in a fresh directory, with user alerts captured.
class BrokerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Traces on, here and in the peers, before the first line decides it for good.
        ::setenv("KESTO_RPC_LOG", "1", 1);
        setThunkPaths(log.c_str(), "");
        thunkRole = 'M'; // the test is the master unless it says otherwise
        setAlertSink([this](const std::string& text) {
            std::lock_guard lock(alertMutex);
            alerts.push_back(text);
        });
        set_time_limits_for_testing(limits);
    }
    void TearDown() override
    {
        // The sink captures this, so it has to be removed before the fixture and its alerts go
        // away.
        setAlertSink(nullptr);
        set_time_limits_for_testing(TimeLimits{});
        setThunkPaths("", "");
    }

    std::vector<std::string> capturedAlerts()
    {
        std::lock_guard lock(alertMutex);
        return alerts;
    }

    std::string traceText() const
    {
        std::ifstream in(log, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // `count` bytes at `offset` of a mailbox file, read through the file, not the mapping.
    std::vector<uint8_t> fileBytes(const std::string& path, off_t offset, size_t count) const
    {
        // Zero-filled, so a missing file or a short read comes back as zeros, not as an error: an
        // expected 0 alone does not prove that the file exists.
        std::vector<uint8_t> bytes(count);
        std::ifstream in(path, std::ios::binary);
        in.seekg(offset);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
        return bytes;
    }
    template <typename T>
    T fileValue(const std::string& path, off_t offset) const
    {
        T value;
        std::vector<uint8_t> bytes = fileBytes(path, offset, sizeof value);
        std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    }

    std::vector<std::string> peerArgs(const std::string& role, const std::vector<std::string>& mode) const
    {
        std::vector<std::string> args{role, base};
        args.insert(args.end(), mode.begin(), mode.end());
        // Hands on the fixture's own log and limits, so that both ends run with the same ones.
        args.insert(args.end(), {"--log", log, "--slot-ms", std::to_string(limits.slot.count()),
                                 "--watchdog-ms", std::to_string(limits.watchdog.count()),
                                 "--slice-ms", std::to_string(limits.slice.count())});
        return args;
    }

    // Declared before the paths because base is built from it, and m2s, s2m and log follow from
    // these two.
    TempDir dir;
    const std::string base = dir.file("conn");
    const std::string m2s = base + "_m2s";
    const std::string s2m = base + "_s2m";
    const std::string log = dir.file("trace.log");
    TimeLimits limits;
    std::mutex alertMutex;
    std::vector<std::string> alerts;
};

// Polls `condition` until it holds or `timeout` passes.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // Tested only after the condition has failed, so a zero timeout still tries it once, and a
        // condition that turns true during the last sleep still counts.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace Kesto::VRPC::Testing
