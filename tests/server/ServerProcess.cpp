/*
 * Starts a server program as a child process in a controlled environment and holds the test's end
 * of the message connection to it. ServerProcess prepares arguments and environment, forks, sends
 * the child's output to files and turns its wait status into an ExitStatus. Master owns the
 * broker, sends requests through it and keeps what the handler receives in a list guarded by a
 * mutex. A test builds Master first, starts the server with its paths, then hands the pid to
 * watch().
 */
#include "ServerProcess.h"

#include "VRPC/Linux/Process.h"
#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/Pump.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program.
extern char **environ;

namespace Kesto::ServerTest {

std::string readFile(const std::string &path)
{
    // A file that cannot be opened reads as empty text, so callers can poll a log that does not
    // exist yet.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // One last check after the limit catches a condition that came true during the final
        // sleep.
        if (std::chrono::steady_clock::now() >= end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

const char *serverExecutable()
{
    return VYRO_SERVER_EXECUTABLE;
}

namespace {

bool startsWith(const char *entry, const char *prefix)
{
    return std::strncmp(entry, prefix, std::strlen(prefix)) == 0;
}

// The test process's own environment minus everything the server's behaviour depends on.
std::vector<std::string> serverEnvironment(const std::string &dir, const ServerEnvironment &env)
{
    // An entry ending in "=" drops one variable; "XDG_" and "KESTO_" drop every variable that
    // starts so.
    static const char *const kDropped[]
        = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "HOME=",        "XDG_", "KESTO_",
           "LANG=",    "LC_ALL=",          "LANGUAGE=",        "LSAN_OPTIONS="};
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        bool dropped = false;
        for (const char *prefix : kDropped)
            dropped = dropped || startsWith(*entry, prefix);
        if (!dropped)
            result.emplace_back(*entry);
    }
    // The directories are made in the parent before the fork. The runtime one is narrowed to its
    // owner, as XDG_RUNTIME_DIR requires.
    for (const char *name : {"home", "config", "data", "cache", "runtime"})
        std::filesystem::create_directories(dir + "/" + name);
    ::chmod((dir + "/runtime").c_str(), 0700);
    result.push_back("HOME=" + dir + "/home");
    result.push_back("XDG_CONFIG_HOME=" + dir + "/config");
    result.push_back("XDG_DATA_HOME=" + dir + "/data");
    result.push_back("XDG_CACHE_HOME=" + dir + "/cache");
    result.push_back("XDG_RUNTIME_DIR=" + dir + "/runtime");
    // Only read by a sanitizer build of the server: the toolkit's own leaks at exit.
    std::string lsan = "LSAN_OPTIONS=suppressions=" VYRO_SERVER_LEAK_SUPPRESSIONS;
    if (const char *own = std::getenv("LSAN_OPTIONS"); own && *own)
        lsan += std::string(":") + own;
    result.push_back(lsan);
    result.push_back("KESTO_RPC_LOG=1");
    result.push_back("LANG=C.UTF-8");
    if (env.offscreen)
        result.push_back("QT_QPA_PLATFORM=offscreen");
    // Extras are appended, not merged: a name already set above ends up in the list twice.
    for (const std::string &entry : env.extra)
        result.push_back(entry);
    return result;
}

} // namespace

ServerProcess::ServerProcess(const TempDir &dir, const std::vector<std::string> &args,
                             const ServerEnvironment &env, const std::string &program)
    : outPath_(dir.file("server.stdout"))
    , errPath_(dir.file("server.stderr"))
{
    // argv and envp point into these strings, so neither string vector may change once its
    // pointers are taken. Both are built before the fork because the child must not allocate.
    std::vector<std::string> argStrings {program.empty() ? serverExecutable() : program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = serverEnvironment(dir.path().string(), env);
    std::vector<char *> envp;
    for (std::string &entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // O_CLOEXEC closes these descriptors at exec; the dup2 copies on stdout and stderr do not
    // inherit the flag and stay open.
    const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here on.
        struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
}

ServerProcess::~ServerProcess()
{
    // A zero limit still polls first, so a child that has already ended is merely reaped.
    if (pid_ > 0 && !reaped_)
        wait(std::chrono::milliseconds(0));
}

bool ServerProcess::running() const
{
    // Once reaped, the pid may belong to another process, so reaped_ is tested first.
    return !reaped_ && VRPC::isProcessAlive(VRPC::ProcessHandle(pid_));
}

ExitStatus ServerProcess::wait(std::chrono::milliseconds limit)
{
    ExitStatus result;
    // After a failed fork or an earlier wait the result is the default one, not the earlier
    // status.
    if (pid_ <= 0 || reaped_)
        return result;
    int status = 0;
    // True only once the child is collected; with WNOHANG, waitpid returns 0 while it still runs.
    auto reap = [&](int flags) {
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, flags);
        } while (r < 0 && errno == EINTR);
        return r == pid_;
    };
    const bool ended = waitFor([&] { return reap(WNOHANG); }, limit);
    if (!ended) {
        result.timedOut = true;
        ::kill(pid_, SIGKILL);
        // Blocks until the killed child is collected, which also fills status for the decoding
        // below.
        reap(0);
    }
    reaped_ = true;
    // An exit with 2 gives exited and code 2; a timeout kill normally gives signal 9, with code
    // left at -1.
    if (WIFEXITED(status)) {
        result.exited = true;
        result.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

Master::Master()
{
    base_ = dir_.file("conn");
    broker_ = std::make_unique<VRPC::Broker>(base_, VRPC::Master, [this](VRPC::Message &message) {
        std::lock_guard lock(mutex_);
        requests_.push_back(message);
        arrived_.notify_all();
    });
}

Master::~Master()
{
    // The handler uses the mutex, condition and list, which are declared after broker_ and would
    // otherwise be destroyed before it.
    broker_.reset();
}

VRPC::Message Master::send(int32_t type, const std::vector<uint8_t> &payload, int seconds)
{
    VRPC::Message reply;
    broker_->send_message_sync(type, 0, payload.data(), int32_t(payload.size()), reply, seconds);
    return reply;
}

VRPC::Message Master::handshake(std::optional<int32_t> parentPid)
{
    return send(VRPC::M2S_Handshake, VRPC::make_handshake(parentPid.value_or(int32_t(::getpid()))));
}

std::vector<VRPC::Message> Master::requests()
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can iterate while the handler appends.
    return requests_;
}

bool Master::waitForRequest(int32_t type, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // Searches everything recorded so far and consumes nothing: a message that came before the
    // call, or already satisfied an earlier one, counts.
    return arrived_.wait_for(lock, limit, [&] {
        for (const VRPC::Message &m : requests_)
            if (m.type == type)
                return true;
        return false;
    });
}

void Master::watch(pid_t server)
{
    // The pid is captured by value, so the check does not depend on the ServerProcess object
    // staying alive.
    broker_->base()->set_peer_check(
        [server] { return VRPC::isProcessAlive(VRPC::ProcessHandle(server)); });
}

bool Master::serverShutDown()
{
    return broker_->base()->in().is_shut_down();
}

} // namespace Kesto::ServerTest
