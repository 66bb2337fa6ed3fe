#include "VRPC/Linux/Process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Kesto::VRPC {

ProcessHandle selfPID()
{
    return ProcessHandle(::getpid());
}

ProcessHandle processFromNumber(uint64_t pid)
{
    return pid;
}

namespace {

// The state letter of /proc/<pid>/stat, or 0 when it cannot be read.
char processState(pid_t pid, int& openError)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        openError = errno;
        return 0;
    }
    char buffer[512];
    ssize_t n;
    do {
        n = ::read(fd, buffer, sizeof buffer - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return 0;
    buffer[n] = '\0';
    // The command name may hold spaces and parentheses; the state follows the last ')'.
    const char* close = std::strrchr(buffer, ')');
    if (!close || close[1] != ' ')
        return 0;
    return close[2];
}

} // namespace

bool isProcessAlive(ProcessHandle process)
{
    if (process == 0)
        return true;
    if (process > ProcessHandle(INT_MAX))
        return false; // would be a process group or "every process" for kill()
    pid_t pid = pid_t(process);
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return false;
    int openError = 0;
    char state = processState(pid, openError);
    if (state == 0)
        return openError != ENOENT; // gone in between, or /proc hides it from us
    return state != 'Z' && state != 'X';
}

} // namespace Kesto::VRPC
