// A stand-in for the render server, started by the plug-in's tests from a test bundle.
// It takes the server's three arguments (base path, trace-log path, log-file path), opens
// the mailboxes of that base path as a VRPC slave and behaves as VYRO_FAKE_SERVER_MODE says:
//   normal       answers the handshake with S2M_Started and its pid; on M2S_Quit answers
//                S2M_Exiting and stops
//   silent       answers nothing
//   exit-now     exits at once with code 0
//   wrong-pid    as normal, but S2M_Started carries a pid that is not its own
//   ignore-term  as normal, but ignores SIGTERM, so only SIGKILL ends it
// Without mailbox files (a process-control test with no master) it just runs until
// stopped. SIGTERM ends it with the log line "term".
// Before anything else it writes its arguments, environment, open descriptors and the
// trace-log product header to the file named by VYRO_FAKE_SERVER_LOG, then "ready".

#include "VRPC/Broker.h"
#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/Thunk.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace {

int logFd = -1;

void logLine(const std::string& line)
{
    if (logFd < 0)
        return;
    const std::string text = line + "\n";
    ssize_t ignored = ::write(logFd, text.data(), text.size());
    (void)ignored;
}

void logStartup(int argc, char** argv)
{
    logLine("pid=" + std::to_string(::getpid()));
    logLine("argc=" + std::to_string(argc));
    for (int i = 0; i < argc; ++i)
        logLine("argv[" + std::to_string(i) + "]=" + argv[i]);
    for (char** e = environ; e && *e; ++e)
        logLine(std::string("env=") + *e);
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const int fd = std::atoi(entry->d_name);
            if (fd != own && fd != logFd)
                logLine("fd=" + std::to_string(fd));
        }
        ::closedir(dir);
    }
    std::string header = Kesto::VRPC::productVersionText();
    for (char& c : header) {
        if (c == '\n')
            c = '|';
    }
    logLine("header=" + header);
}

std::string mode;
std::unique_ptr<Kesto::VRPC::Broker> broker; // guarded by brokerMutex

void reply(int32_t type, uint64_t waiter, const Kesto::VRPC::Payload& payload)
{
    using namespace Kesto::VRPC;
    std::lock_guard<std::recursive_mutex> lock(brokerMutex);
    if (broker)
        broker->send_message_async(type, waiter, payload.data(), static_cast<int32_t>(payload.size()));
}

void onMessage(Kesto::VRPC::Message& message)
{
    using namespace Kesto::VRPC;
    logLine("message=" + std::to_string(message.type));
    if (mode == "silent")
        return;
    switch (message.type) {
    case M2S_Handshake: {
        const int32_t pid = mode == "wrong-pid" ? static_cast<int32_t>(::getpid()) + 100000
                                                : static_cast<int32_t>(::getpid());
        reply(S2M_Started, message.replyTo, make_started(pid));
        break;
    }
    case M2S_Quit: {
        reply(S2M_Exiting, message.replyTo, {});
        std::lock_guard<std::recursive_mutex> lock(brokerMutex);
        if (broker)
            broker->stop();
        break;
    }
    default:
        break;
    }
}

void onTerm(int)
{
    static const char text[] = "term\n";
    ssize_t ignored = ::write(logFd, text, sizeof text - 1);
    (void)ignored;
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    const char* logPath = std::getenv("VYRO_FAKE_SERVER_LOG");
    if (logPath)
        logFd = ::open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const char* modeText = std::getenv("VYRO_FAKE_SERVER_MODE");
    mode = modeText ? modeText : "normal";

    logStartup(argc, argv);
    if (mode == "ignore-term")
        ::signal(SIGTERM, SIG_IGN);
    else
        ::signal(SIGTERM, onTerm);
    logLine("ready");

    if (mode == "exit-now")
        return 0;
    if (argc < 4)
        return 1;
    Kesto::VRPC::setThunkPaths(argv[2], argv[3]);

    {
        // Held across the construction, so that an early request waits for the holder.
        std::lock_guard<std::recursive_mutex> lock(Kesto::VRPC::brokerMutex);
        try {
            broker = std::make_unique<Kesto::VRPC::Broker>(argv[1], Kesto::VRPC::Slave, onMessage);
        } catch (const std::exception& e) {
            logLine(std::string("no broker: ") + e.what());
        }
    }
    if (!broker) {
        for (;;)
            ::pause();
    }
    logLine("connected");
    while (!Kesto::VRPC::processShutdown.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    logLine("stopping");
    std::unique_ptr<Kesto::VRPC::Broker> stopped;
    {
        std::lock_guard<std::recursive_mutex> lock(Kesto::VRPC::brokerMutex);
        stopped = std::move(broker);
    }
    // Destroyed without the lock: the receiver may be waiting for it in a handler.
    stopped.reset();
    logLine("stopped");
    return 0;
}
