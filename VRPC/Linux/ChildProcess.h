#pragma once

// The master side of the render server's process: the base path of the mailbox files,
// where the server's executable lies in the plug-in bundle, starting it, watching it and
// stopping it.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace Kesto::VRPC {

// A started child process. `reaped` is set once its exit status has been collected, after
// which the pid may belong to someone else and is never signalled again.
struct ChildTask {
    pid_t pid = 0;
    bool reaped = false;
};
using TaskHandle = std::unique_ptr<ChildTask>;

// The server's application bundle inside the plug-in bundle.
inline constexpr char kChildAppPath[] = "Contents/Resources/VyroVideoMain.app";

// Longest base path, terminator included.
inline constexpr std::size_t kSharedNameCapacity = 1024;
// Longest executable path, terminator included.
inline constexpr std::size_t kModulePathCapacity = 2048;

// The base path of the mailbox files, made once per process from KESTO_RPC_DIR, TMPDIR,
// TMP or TEMP (or "/tmp/") and reserved with mkstemp. Throws std::runtime_error when the
// directory is too long or the reservation cannot be made; a later call tries again.
std::string sharedName();
// Has the next sharedName() reserve a new name. A connection made anew in the same process
// takes it, so that it stays clear of the old mailbox files: one that could not be removed
// stands in the way, and an eraser still retrying the old name would take the new files.
void forget_shared_name();

// The root of the plug-in's own bundle, or "" when the plug-in is not inside one.
std::string SelfBundle();
// The server's application bundle, or "" without a bundle.
std::string childAppURL();
// The server's executable, or "" without a bundle.
std::string mainModulePath();

std::string thunkLogPathString();
std::string logFilePathString();

// Starts `path` with `args` after it; an empty handle when the spawn fails.
TaskHandle startProcessMaster(const std::string& path, const std::vector<std::string>& args);
// Running (not yet reaped); reaps the child when it has ended.
bool processIsRunning(ChildTask* task);
// SIGTERM, a bounded wait, then SIGKILL; the child is reaped before this returns.
void terminateProcess(ChildTask* task);
pid_t processId(const ChildTask* task);
// No handle can be made for a process we did not start.
TaskHandle processFromNumberMaster(pid_t pid);

// Starts the render server unless one was started; whether it runs. Throws
// std::runtime_error when the executable is missing.
bool initChild();
pid_t childPID();
void setChildPID(pid_t pid);
// Stops the render server if it still runs and forgets it.
void doneChild();
// Whether the started render server still runs; safe from any thread.
bool childIsRunning();

// Test seams: only tests call these.

// How long terminateProcess waits after SIGTERM before it sends SIGKILL.
void set_terminate_grace_for_testing(int milliseconds);

// Called by initChild with the new process's pid once it has been started and before
// initChild looks whether it runs; nullptr removes it.
using StartedHook = void (*)(pid_t pid);
void set_started_hook_for_testing(StartedHook hook);

} // namespace Kesto::VRPC
