/*
 * Starts a program with its stdout on a pipe, waits for its ready line, and later signals and
 * reaps it. reaped_ ties the methods together: while it is false the pid still belongs to this
 * object, and once wait has set it, kill does nothing and wait returns -1 at once.
 */
#include "PeerProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Kesto::VRPC::Testing {

const char* peer_program()
{
    return VRPC_PEER_PATH;
}

PeerProcess::PeerProcess(const std::vector<std::string>& args, std::chrono::milliseconds readyTimeout)
    : PeerProcess(peer_program(), args, readyTimeout)
{
}

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::milliseconds readyTimeout)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<std::string> argv0{program};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argv0)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    stdoutFd_ = pipeFds[0];
    if (error != 0) {
        ::close(stdoutFd_);
        throw std::runtime_error("spawning " + program + " failed");
    }
    // A read may return part of a line, so output is collected until the whole ready line is
    // there.
    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + readyTimeout;
    while (seen.find("ready\n") == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{stdoutFd_, POLLIN, 0};
        char buffer[256];
        ssize_t n = 0;
        if (left.count() > 0 && ::poll(&fd, 1, int(left.count())) > 0)
            n = ::read(stdoutFd_, buffer, sizeof buffer);
        // n is 0 after a timeout, and also when the peer exits early, since the parent's write end
        // is closed. A throwing constructor gets no destructor call, so child and pipe are cleaned
        // up here.
        if (n <= 0) {
            kill(SIGKILL);
            wait();
            ::close(stdoutFd_);
            throw std::runtime_error(program + " did not get ready: " + seen);
        }
        seen.append(buffer, size_t(n));
    }
}

PeerProcess::~PeerProcess()
{
    if (!reaped_) {
        kill(SIGKILL);
        wait();
    }
    ::close(stdoutFd_);
}

void PeerProcess::kill(int signal) const
{
    // After reaping, the system may give the pid to another process.
    if (!reaped_ && pid_ > 0)
        ::kill(pid_, signal);
}

// Polls every 5 ms, at least once even with a zero timeout. After a timeout reaped_ stays false,
// so a later call can still reap the peer.
int PeerProcess::wait(std::chrono::milliseconds timeout)
{
    if (reaped_)
        return -1;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            return status;
        }
        if (r < 0 && errno != EINTR) {
            reaped_ = true;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace Kesto::VRPC::Testing
