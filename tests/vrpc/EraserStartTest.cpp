#include "BrokerFixture.h"
#include "ChildProcess.h"

#include "VRPC/Pump.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <thread>

using namespace Kesto::VRPC;
using namespace Kesto::VRPC::Testing;
using namespace std::chrono;

// Allocations through operator new fail on demand, one at a time and only on the thread
// that asks for it, so that each allocation on the way to an eraser thread can be failed
// in turn.
namespace {
thread_local int allocationsUntilFailure = 0; // 0: none fails
thread_local bool allocationFailed = false;

void failAllocation(int nth)
{
    allocationsUntilFailure = nth;
    allocationFailed = false;
}
} // namespace

void* operator new(std::size_t size)
{
    if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) {
        allocationFailed = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ::operator new(size, std::nothrow);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

class EraserStart : public BrokerFixture {};

// A mailbox whose file cannot be removed when the mailbox goes (a directory stands in its
// place), and can a moment later. Whichever allocation on the way to an eraser thread
// fails, the destructor returns, and the file is removed all the same.
TEST_F(EraserStart, AFailedAllocationLeavesTheRemovalToTheCallersThread)
{
    limits.eraserRetry = milliseconds(20);
    set_time_limits_for_testing(limits);
    SharedWithChild<bool> failed;
    int failures = 0;
    for (int nth = 1; nth < 100; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + " fails");
        const std::string file = dir.file("conn" + std::to_string(nth) + "_m2s");
        const std::string aside = file + ".aside";
        const int code = run_in_child([&] {
            std::thread mover;
            {
                Pump pump(file, uint32_t(4096), true);
                std::filesystem::rename(file, aside);
                std::filesystem::create_directory(file);
                mover = std::thread([&] {
                    waitUntil([&] { return traceText().find("Can't remove " + file + ",") != std::string::npos; });
                    // In one step: a moment without either would read as a file already gone.
                    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) != 0)
                        std::_Exit(3);
                    std::filesystem::remove(aside);
                });
                failAllocation(nth);
            }
            *failed = allocationFailed;
            failAllocation(0);
            Pump::wait_for_erasers();
            mover.join();
            return std::filesystem::exists(file) ? 1 : 0;
        });
        ASSERT_EQ(0, code) << (code == 1   ? "the file is still there"
                               : code == 3 ? "the file system cannot exchange two names"
                                           : "the process died");
        if (!*failed)
            break; // past the last allocation: the eraser thread started as usual
        ++failures;
    }
    RecordProperty("allocations_failed", std::to_string(failures));
    EXPECT_GT(failures, 0) << "no allocation failed on the way to an eraser";
}
