#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <sys/mman.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

namespace Kesto::VRPC::Testing {

// Runs `body` in a forked child and returns its exit code: -1 when it did not exit
// normally, or when there was no child to run it in or to wait for, so that the test fails
// rather than waits for good. Per-process state such as the trace log's enable flag starts
// fresh there.
inline int run_in_child(const std::function<int()>& body)
{
    pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("run_in_child: fork");
        return -1;
    }
    if (pid == 0)
        std::exit(body()); // exit(), not _exit(): static teardown is part of what runs
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) {
        std::perror("run_in_child: waitpid");
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A value in memory shared with the children forked after it is made: a child fills it in,
// the test reads it once the child has ended. The value is built in place and never copied,
// and its page is unmapped without a destructor: T must be trivially destructible and hold
// nothing that points into one process's own memory (plain values, or a lock-free atomic).
template <typename T>
class SharedWithChild {
    static_assert(std::is_trivially_destructible_v<T>,
                  "the shared page is unmapped without destroying T");

public:
    SharedWithChild()
    {
        void* memory = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            std::abort();
        value_ = new (memory) T{};
    }
    ~SharedWithChild() { ::munmap(value_, sizeof(T)); }
    SharedWithChild(const SharedWithChild&) = delete;
    SharedWithChild& operator=(const SharedWithChild&) = delete;

    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

private:
    T* value_ = nullptr;
};

} // namespace Kesto::VRPC::Testing
