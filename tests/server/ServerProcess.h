#pragma once

// The real render server, started by the test process as the plug-in would start it, and
// the test's own end of the connection.

#include "TempDir.h"
#include "VRPC/Broker.h"
#include "VRPC/Message.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Kesto::ServerTest {

// A fresh directory, removed with its contents when the object goes.
using TempDir = VRPC::Testing::TempDir;

std::string readFile(const std::string &path);

// Polls `done` every 10 ms until it holds or the limit passes.
bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit);

// How a child ended.
struct ExitStatus
{
    bool exited = false; // ended by exit(); code holds its code
    int code = -1;
    int signal = 0; // the signal that ended it, or 0
    bool timedOut = false; // still running when the wait gave up (it was killed then)
};

// The environment of the server: temporary HOME and XDG directories, traces on, a plain
// locale, offscreen Qt (unless `offscreen` is false, which leaves no display at all), and
// whatever `extra` adds ("NAME=value"). Sanitizer options pass through.
struct ServerEnvironment
{
    bool offscreen = true;
    std::vector<std::string> extra;
};

// A spawned VyroVideoMain, or `program` in its place. stdout and stderr go to files in
// `dir`. The destructor kills and reaps it if it still runs.
class ServerProcess
{
public:
    ServerProcess(const TempDir &dir, const std::vector<std::string> &args,
                  const ServerEnvironment &env = {}, const std::string &program = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    pid_t pid() const { return pid_; }
    // Reaps the child, killing it when it has not ended within the limit.
    ExitStatus wait(std::chrono::milliseconds limit = std::chrono::seconds(60));
    bool running() const;
    std::string out() const { return readFile(outPath_); }
    std::string err() const { return readFile(errPath_); }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string outPath_;
    std::string errPath_;
};

// Path of the server inside the bundle in the build tree.
const char *serverExecutable();

// The master end of one connection: a Master broker over fresh mailbox files in its own
// directory, whose handler records every message that is not a reply. Construct it before
// the server; a process holds one at a time.
class Master
{
public:
    Master();
    ~Master();

    const TempDir &dir() const { return dir_; }
    const std::string &base() const { return base_; }
    std::string tracePath() const { return dir_.file("trace.log"); }
    std::string logPath() const { return dir_.file("server.log"); }
    std::string trace() const { return readFile(tracePath()); }
    // The three positional arguments of the server for this connection.
    std::vector<std::string> serverArgs() const { return {base_, tracePath(), logPath()}; }

    VRPC::Broker &broker() { return *broker_; }
    // A sync send, at most `seconds` long; the reply of a failure has type 0.
    VRPC::Message send(int32_t type, const std::vector<uint8_t> &payload = {}, int seconds = 30);
    // The handshake, with the test process as the parent unless told otherwise.
    VRPC::Message handshake(std::optional<int32_t> parentPid = std::nullopt);

    // Messages with waiter 0 that reached the handler so far.
    std::vector<VRPC::Message> requests();
    bool waitForRequest(int32_t type, std::chrono::milliseconds limit);

    // The server's process, for the broker's peer check.
    void watch(pid_t server);
    // Whether the server has set the shutdown byte of its mailbox.
    bool serverShutDown();

private:
    TempDir dir_;
    std::string base_;
    std::unique_ptr<VRPC::Broker> broker_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<VRPC::Message> requests_;
};

} // namespace Kesto::ServerTest
