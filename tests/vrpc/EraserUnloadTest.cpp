#include "BrokerFixture.h"
#include "ChildProcess.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A shared object with its own copy of the VRPC library (eraser_module.cpp) is loaded and
// unloaded as a host loads and unloads the plug-in. Its erasers write their error lines
// into a FIFO that nobody reads until the test says so, as on a file system that has
// stalled: an eraser that has given up then hangs in its last write.

using namespace Kesto::VRPC::Testing;
using namespace std::chrono;

namespace {

const std::string kModule = VRPC_ERASER_MODULE;

struct Module {
    void* handle = nullptr;
    void (*configure)(const char* log, int eraserMs, int retryMs, void (*exitHook)(const char* path)) = nullptr;
    void (*dropMailbox)(const char* path, int alreadyGone) = nullptr;
    void (*dropMailboxAtUnload)(const char* path) = nullptr;
    int (*pinned)() = nullptr;
};

// Loads the module, its erasers retrying for `eraserMs` with pauses of `retryMs` and their
// error lines going to `log`. Returns a module without a handle when it cannot be loaded.
Module loadModule(const std::string& log, int eraserMs, int retryMs, void (*exitHook)(const char* path))
{
    // Error lines only: a trace line would stall on the log as well.
    ::unsetenv("KESTO_RPC_LOG");
    Module module;
    module.handle = ::dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module.handle)
        return module;
    module.configure = reinterpret_cast<decltype(module.configure)>(::dlsym(module.handle, "eraser_module_configure"));
    module.dropMailbox = reinterpret_cast<decltype(module.dropMailbox)>(::dlsym(module.handle, "eraser_module_drop_mailbox"));
    module.dropMailboxAtUnload =
        reinterpret_cast<decltype(module.dropMailboxAtUnload)>(::dlsym(module.handle, "eraser_module_drop_mailbox_at_unload"));
    module.pinned = reinterpret_cast<decltype(module.pinned)>(::dlsym(module.handle, "eraser_module_pinned"));
    if (!module.configure || !module.dropMailbox || !module.dropMailboxAtUnload || !module.pinned)
        module.handle = nullptr;
    else
        module.configure(log.c_str(), eraserMs, retryMs, exitHook);
    return module;
}

bool mapped(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(path) != std::string::npos)
            return true;
    }
    return false;
}

// Opens the log for reading, which lets a writer stalled on it go on, and returns the
// first line that arrives within `timeout`.
std::string readLog(const std::string& fifo, milliseconds timeout)
{
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::string text;
    const auto deadline = steady_clock::now() + timeout;
    while (fd >= 0 && text.find('\n') == std::string::npos) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, int(left)) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, size_t(n));
        else if (n == 0 || errno != EAGAIN)
            break;
    }
    if (fd >= 0)
        ::close(fd);
    return text;
}

std::atomic<bool> eraserLeft{false};

void noteEraserLeft(const char*)
{
    eraserLeft = true;
}

// What a child saw, for the test to check once the child has ended.
struct Outcome {
    int64_t unloadMs = -1;
    int64_t exitCalledAt = 0;     // steady clock, in nanoseconds
    int64_t teardownEndedAt = 0;  // the module's static objects destroyed
    bool lineRead = false;
    bool eraserLeft = false;
    bool mappedAfterUnload = false;
    int pinnedBefore = -1; // what the module reports of itself before and after the removal
    int pinnedAfter = -1;
};

int64_t unloadMs(const Module& module)
{
    const auto start = steady_clock::now();
    ::dlclose(module.handle);
    return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

int64_t nowNs()
{
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

Outcome* exitOutcome = nullptr;

class EraserUnload : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, ::mkfifo(log.c_str(), 0600)); }

    bool logHasErrorLine(milliseconds timeout) const
    {
        return readLog(log, timeout).find("Eraser thread ERROR: can't remove " + mailbox + " after delayed retries\n")
            != std::string::npos;
    }

    TempDir dir;
    const std::string log = dir.file("log.fifo");
    const std::string mailbox = dir.file("conn_m2s");
    SharedWithChild<Outcome> outcome;
};

} // namespace

// An eraser started while the module is in use pins the module, so the host's dlclose
// leaves it mapped. The eraser, still retrying at the unload and then stalled in its
// error-line write until the log is read, finishes later with its code still there to run.
TEST_F(EraserUnload, StalledEraserGoesOnSafelyAfterTheUnload)
{
    constexpr int eraserMs = 1000;
    constexpr int retryMs = 50;
    const int code = run_in_child([&] {
        Module module = loadModule(log, eraserMs, retryMs, &noteEraserLeft);
        if (!module.handle)
            return 10;
        outcome->pinnedBefore = module.pinned();
        module.dropMailbox(mailbox.c_str(), 0);
        outcome->pinnedAfter = module.pinned();
        ::dlclose(module.handle);
        outcome->mappedAfterUnload = mapped(kModule);
        // The eraser gives up after its retries and stalls until the log is read.
        outcome->lineRead = logHasErrorLine(seconds(20));
        outcome->eraserLeft = waitUntil([] { return eraserLeft.load(); });
        return 0;
    });
    ASSERT_NE(10, code) << "cannot load " << kModule;
    EXPECT_EQ(0, code) << "the process died when the eraser went on";
    EXPECT_EQ(0, outcome->pinnedBefore);
    EXPECT_EQ(1, outcome->pinnedAfter) << "the module does not know that it stays mapped";
    EXPECT_TRUE(outcome->mappedAfterUnload) << "dlclose unmapped the code of a running eraser";
    EXPECT_TRUE(outcome->lineRead);
    EXPECT_TRUE(outcome->eraserLeft);
}

// A mailbox file that someone else has already removed needs no eraser, and so no pin:
// the host's dlclose unmaps the module as usual.
TEST_F(EraserUnload, AMailboxAlreadyGoneLeavesTheModuleUnloadable)
{
    const int code = run_in_child([&] {
        Module module = loadModule(log, 1000, 50, &noteEraserLeft);
        if (!module.handle)
            return 10;
        module.dropMailbox(mailbox.c_str(), 1);
        outcome->pinnedAfter = module.pinned();
        ::dlclose(module.handle);
        outcome->mappedAfterUnload = mapped(kModule);
        outcome->eraserLeft = eraserLeft;
        return 0;
    });
    ASSERT_NE(10, code) << "cannot load " << kModule;
    EXPECT_EQ(0, code);
    EXPECT_EQ(0, outcome->pinnedAfter);
    EXPECT_FALSE(outcome->mappedAfterUnload) << "the module stayed pinned for a file that was already gone";
    EXPECT_FALSE(outcome->eraserLeft) << "an eraser thread ran for a file that was already gone";
}

// A host that exits with such an eraser stalled: the module's teardown runs at exit and
// waits for the eraser for one bound, not for two.
TEST_F(EraserUnload, ExitWithAStalledEraserWaitsOneBound)
{
    constexpr int eraserMs = 2400;
    constexpr int retryMs = 300;
    constexpr int boundMs = eraserMs + 2 * retryMs;
    exitOutcome = &*outcome;
    const int code = run_in_child([&] {
        // Registered before the module's static objects, so it runs after their teardown
        // and before the rest of the exit, such as a sanitizer's leak check.
        std::atexit([] { exitOutcome->teardownEndedAt = nowNs(); });
        Module module = loadModule(log, eraserMs, retryMs, nullptr);
        if (!module.handle)
            return 10;
        module.dropMailbox(mailbox.c_str(), 0);
        outcome->exitCalledAt = nowNs();
        return 0;
    });
    ASSERT_NE(10, code) << "cannot load " << kModule;
    EXPECT_EQ(0, code);
    ASSERT_NE(0, outcome->teardownEndedAt) << "the exit did not get past the module's teardown";
    const int64_t exitMs = (outcome->teardownEndedAt - outcome->exitCalledAt) / 1000000;
    RecordProperty("exit_ms", std::to_string(exitMs));
    // One bound, and the rest of the module's teardown, which takes milliseconds.
    EXPECT_LT(exitMs, boundMs + boundMs / 2) << "exit waited for the stalled eraser more than once";
}

// A mailbox removed by the unload's own teardown gets its last try on the unloading thread,
// so nothing of the module is left running once dlclose has unmapped it. The log is read
// only well after an unload that had started an eraser thread would have let it go.
TEST_F(EraserUnload, TheUnloadMakesItsOwnLastTries)
{
    constexpr int eraserMs = 200;
    constexpr int retryMs = 20;
    const int code = run_in_child([&] {
        Module module = loadModule(log, eraserMs, retryMs, &noteEraserLeft);
        if (!module.handle)
            return 10;
        module.dropMailboxAtUnload(mailbox.c_str());
        std::thread reader([&] {
            std::this_thread::sleep_for(milliseconds(1000));
            outcome->lineRead = logHasErrorLine(seconds(20));
        });
        outcome->unloadMs = unloadMs(module);
        outcome->mappedAfterUnload = mapped(kModule);
        reader.join();
        outcome->eraserLeft = eraserLeft;
        return 0;
    });
    ASSERT_NE(10, code) << "cannot load " << kModule;
    EXPECT_EQ(0, code) << "the process died after the unload";
    RecordProperty("dlclose_ms", std::to_string(outcome->unloadMs));
    EXPECT_FALSE(outcome->mappedAfterUnload) << "the module stayed loaded after dlclose";
    EXPECT_TRUE(outcome->lineRead);
    EXPECT_FALSE(outcome->eraserLeft) << "an eraser thread ran during the unload";
}
