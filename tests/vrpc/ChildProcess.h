#pragma once

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace Kesto::VRPC::Testing {

// Runs `body` in a forked child and returns its exit code (-1 when it did not exit
// normally). Per-process state such as the trace log's enable flag starts fresh there.
inline int run_in_child(const std::function<int()>& body)
{
    pid_t pid = ::fork();
    if (pid == 0)
        std::exit(body()); // exit(), not _exit(): static teardown is part of what runs
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace Kesto::VRPC::Testing
