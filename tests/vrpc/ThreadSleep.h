#pragma once

#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <linux/futex.h>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <vector>

namespace Kesto::VRPC::Testing {

// The futex call thread `tid` of this process is blocked in, as the kernel reports it.
struct FutexSleep {
    uintptr_t address = 0;
    int command = -1; // the operation without its private and clock flags
};

// Reads /proc: false while the thread runs, has gone, or is blocked in another call.
inline bool futexSleep(pid_t tid, FutexSleep& sleep)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    std::string address, operation;
    if (!(file >> number >> address >> operation) || number != SYS_futex)
        return false;
    sleep.address = uintptr_t(std::stoull(address, nullptr, 16));
    sleep.command = int(std::stoull(operation, nullptr, 16)) & FUTEX_CMD_MASK;
    return true;
}

// True while thread `tid` of this process sleeps in a futex wait on `address`.
inline bool sleepsOn(pid_t tid, const void* address)
{
    FutexSleep sleep;
    return futexSleep(tid, sleep) && sleep.address == reinterpret_cast<uintptr_t>(address);
}

// True while thread `tid` sleeps on a condition variable. A thread held up on a mutex, or
// by a sanitizer's own locks, is in a plain futex wait instead.
inline bool sleepsOnACondition(pid_t tid)
{
    FutexSleep sleep;
    return futexSleep(tid, sleep) && sleep.command == FUTEX_WAIT_BITSET;
}

// The threads of this process.
inline std::vector<pid_t> threadIds()
{
    std::vector<pid_t> ids;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] != '.')
                ids.push_back(pid_t(std::stol(entry->d_name)));
        }
        ::closedir(tasks);
    }
    return ids;
}

} // namespace Kesto::VRPC::Testing
