// A stand-in for the plug-in: a shared object with its own copy of the VRPC library, which
// the unload tests load and unload as a host does. Its teardown is the plug-in's: made at
// the first call, after the library's static objects, it is destroyed before them.

#include "VRPC/Pump.h"
#include "VRPC/Thunk.h"
#include "VRPC/TimeLimits.h"
#include "Unremovable.h"

#include <chrono>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Kesto::VRPC;

namespace {

constexpr uint32_t kCapacity = 4096;

struct UnloadTeardown {
    ~UnloadTeardown()
    {
        Pump::end_erasers();
        mailboxes.clear();
    }
    std::vector<std::unique_ptr<Pump>> mailboxes; // removed by the unload itself
};

UnloadTeardown& unloadTeardown()
{
    static UnloadTeardown teardown;
    return teardown;
}

// A mailbox whose file cannot be removed, or has already gone.
std::unique_ptr<Pump> mailboxToDrop(const char* path, bool alreadyGone)
{
    auto pump = std::make_unique<Pump>(path, kCapacity, true);
    if (alreadyGone)
        ::unlink(path);
    else
        Testing::make_unremovable(path);
    return pump;
}

} // namespace

extern "C" {

// Error lines go to `log`; the erasers retry for `eraserMs`, pausing `retryMs` between tries.
__attribute__((visibility("default"))) void eraser_module_configure(const char* log, int eraserMs, int retryMs,
                                                                    void (*exitHook)(const char* path))
{
    setThunkPaths(log, "");
    TimeLimits limits;
    limits.eraser = std::chrono::milliseconds(eraserMs);
    limits.eraserRetry = std::chrono::milliseconds(retryMs);
    set_time_limits_for_testing(limits);
    set_eraser_exit_hook_for_testing(exitHook);
    unloadTeardown();
}

// Removes a mailbox now: one whose file cannot be removed starts an eraser; one whose file
// has already gone does not.
__attribute__((visibility("default"))) void eraser_module_drop_mailbox(const char* path, int alreadyGone)
{
    mailboxToDrop(path, alreadyGone != 0).reset();
}

// Leaves a mailbox whose file cannot be removed to the unload's teardown.
__attribute__((visibility("default"))) void eraser_module_drop_mailbox_at_unload(const char* path)
{
    unloadTeardown().mailboxes.push_back(mailboxToDrop(path, false));
}

// Whether the module reports itself pinned, so that dlclose no longer unmaps it.
__attribute__((visibility("default"))) int eraser_module_pinned()
{
    return Pump::module_pinned() ? 1 : 0;
}

} // extern "C"
