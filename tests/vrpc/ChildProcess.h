#pragma once

#include <cstdlib>
#include <functional>
#include <new>
#include <sys/mman.h>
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

// A value in memory shared with the children forked after it is made: a child fills it in,
// the test reads it once the child has ended. T must be trivially copyable.
template <typename T>
class SharedWithChild {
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
