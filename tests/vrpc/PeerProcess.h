#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Kesto::VRPC::Testing {

// A running vrpc_peer. The constructor returns once the peer has printed "ready" (its
// broker exists); the destructor kills and reaps it if it still runs.
class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& args,
                         std::chrono::milliseconds readyTimeout = std::chrono::seconds(10));
    // Any other program that prints "ready" the same way.
    PeerProcess(const std::string& program, const std::vector<std::string>& args,
                std::chrono::milliseconds readyTimeout = std::chrono::seconds(10));
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t pid() const { return pid_; }
    void kill(int signal) const;
    // Reaps the peer; returns its wait status, or -1 when it did not end within the timeout.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));

private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    bool reaped_ = false;
};

// Path of the vrpc_peer program.
const char* peer_program();

} // namespace Kesto::VRPC::Testing
