/*
 * Starts, watches and ends one child process for this process. initChild finds the executable
 * inside the module's bundle, reserves a shared base name and spawns the child with that name and
 * two log paths as arguments. The child's handle stays in thunkChild under childMutex until
 * doneChild ends the process and clears it. Whether it still runs is asked through waitpid, which
 * also collects its exit, so the reaped flag in the handle decides whether its pid may still be
 * used.
 */
#include "VRPC/Linux/ChildProcess.h"

#include "VRPC/Linux/BundleLocator.h"
#include "VRPC/Thunk.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace Kesto::VRPC {

namespace {

std::mutex sharedNameMutex;
// An empty first character means that no name is reserved yet; sharedName fills the buffer once
// and later calls return the same name.
char sharedNameBuffer[kSharedNameCapacity] = {};

// Guards thunkChild: the connection's liveness check reads it from host threads.
std::mutex childMutex;
TaskHandle thunkChild;

std::atomic<int> terminateGraceMs{2000};
std::atomic<StartedHook> startedHook{nullptr};
constexpr int kKillWaitMs = 5000;
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Qt of the host must not leak into the render server, which brings its own.
bool isStrippedVariable(const char* entry)
{
    static const char* const names[] = {"QT_PLUGIN_PATH=", "QT_QPA_PLATFORM_PLUGIN_PATH="};
    for (const char* name : names) {
        if (std::strncmp(entry, name, std::strlen(name)) == 0)
            return true;
    }
    return false;
}

// Polls until the child has been reaped or the time is up.
bool waitUntilReaped(ChildTask* task, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (processIsRunning(task)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

} // namespace

// The first variable that is set wins, even if it is empty. TMPDIR=/var/tmp gives the template
// /var/tmp/kesto-XXXXXX, 21 characters and so 22 bytes with the terminator, which must fit
// kSharedNameCapacity.
std::string sharedName()
{
    std::lock_guard<std::mutex> lock(sharedNameMutex);
    if (sharedNameBuffer[0] == '\0') {
        const char* dir = nullptr;
        for (const char* name : {"KESTO_RPC_DIR", "TMPDIR", "TMP", "TEMP"}) {
            dir = std::getenv(name);
            if (dir)
                break;
        }
        std::string path = dir ? dir : "/tmp/";
        if (!path.empty() && path.back() != '/' && path.back() != '\\')
            path += '/';
        path += "kesto-XXXXXX";
        if (path.size() + 1 > kSharedNameCapacity) {
            throw std::runtime_error("sharedName: directory too long for the shared file name ("
                                     + std::to_string(path.size()) + " characters)");
        }
        char candidate[kSharedNameCapacity];
        std::memcpy(candidate, path.c_str(), path.size() + 1);
        // mkstemp creates the file, and it is left in place so that the name stays taken. It works
        // on a local copy, so after a failure the shared buffer is still empty and the next call
        // tries again.
        const int fd = ::mkstemp(candidate);
        if (fd < 0) {
            // Saved at once, because building the message may change errno.
            const int error = errno;
            throw std::runtime_error(std::string("sharedName: cannot reserve '") + path
                                     + "': " + std::strerror(error));
        }
        ::close(fd);
        std::memcpy(sharedNameBuffer, candidate, path.size() + 1);
    }
    thunkTrace("sharedName() == %s\n", sharedNameBuffer);
    return sharedNameBuffer;
}

void forget_shared_name()
{
    std::lock_guard<std::mutex> lock(sharedNameMutex);
    sharedNameBuffer[0] = '\0';
}

std::string SelfBundle()
{
    thunkTrace("SelfBundle() : bundle_id = %s\n", self_bundle_identifier().c_str());
    return self_bundle_root();
}

std::string childAppURL()
{
    const std::string root = SelfBundle();
    return root.empty() ? std::string() : root + "/" + kChildAppPath;
}

// Returns an empty string outside a bundle or when the path does not fit; initChild turns both
// into its "not found" exception.
std::string mainModulePath()
{
    const std::string app = childAppURL();
    if (app.empty())
        return {};
    std::string path = app + "/Contents/Linux-x86-64/VyroVideoMain";
    if (path.size() + 1 > kModulePathCapacity) {
        thunkTrace("*** PathFormUrl failed ***");
        return {};
    }
    return path;
}

std::string thunkLogPathString()
{
    return thunkLogPath;
}

std::string logFilePathString()
{
    return logFilePath;
}

TaskHandle startProcessMaster(const std::string& path, const std::vector<std::string>& args)
{
    thunkTrace("startProcess:%s with: %d parameters\n", path.c_str(), static_cast<int>(args.size()));
    // The pointers borrow from path and args, which outlive the spawn call. The casts serve the
    // signature of posix_spawn, which does not modify the strings.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (std::size_t i = 0; i < args.size(); ++i) {
        thunkTrace(" #%d: %s\n", static_cast<int>(i), args[i].c_str());
        argv.push_back(const_cast<char*>(args[i].c_str()));
    }
    argv.push_back(nullptr);

    std::vector<char*> envp;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (!isStrippedVariable(*entry))
            envp.push_back(*entry);
    }
    envp.push_back(nullptr);

    // The host's descriptors (its files, sockets, our mailbox mappings' files) stay
    // with the host, and the child starts with no blocked and no handled signals.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    ::posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The dispositions of SIGKILL and SIGSTOP cannot be changed, so they are left out of the reset
    // set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    ::posix_spawnattr_destroy(&attr);
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        thunkError("startProcessMaster: cannot start %s: %s\n", path.c_str(), std::strerror(rc));
        return {};
    }

    auto task = std::make_unique<ChildTask>();
    task->pid = pid;
    thunkTrace("startProcessMaster. process:%p retainCount:%d\n", static_cast<void*>(task.get()), 1);
    return task;
}

// Does not block, and collects the exit status when the child has ended, so a zombie counts as not
// running. Once reaped is set the pid is not touched again, because the system may give it to
// another process.
bool processIsRunning(ChildTask* task)
{
    if (!task || task->reaped || task->pid <= 0)
        return false;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(task->pid, &status, WNOHANG);
        if (r == 0)
            return true;
        if (r == task->pid) {
            task->reaped = true;
            return false;
        }
        if (r < 0 && errno == EINTR)
            continue;
        // ECHILD: already collected, by us or by the kernel when SIGCHLD is ignored.
        task->reaped = true;
        return false;
    }
}

// Asks with SIGTERM, then forces with SIGKILL. By default that takes up to 2000 + 5000 ms, and
// doneChild holds childMutex all the while, so childPID and childIsRunning block for as long.
void terminateProcess(ChildTask* task)
{
    if (!processIsRunning(task))
        return;
    ::kill(task->pid, SIGTERM);
    if (waitUntilReaped(task, terminateGraceMs.load()))
        return;
    ::kill(task->pid, SIGKILL);
    if (!waitUntilReaped(task, kKillWaitMs))
        thunkError("terminateProcess: process %d does not end\n", static_cast<int>(task->pid));
}

pid_t processId(const ChildTask* task)
{
    return task ? task->pid : 0;
}

TaskHandle processFromNumberMaster(pid_t)
{
    return {};
}

bool initChild()
{
    std::lock_guard<std::mutex> lock(childMutex);
    // A child that has ended is not replaced here: the call reports false until doneChild has
    // cleared the handle. After a failed spawn the handle is empty, so the next call tries again.
    if (thunkChild)
        return processIsRunning(thunkChild.get());

    const std::string path = mainModulePath();
    const std::string base = sharedName();
    thunkTrace("Init child:%s shared file:%s\n", path.c_str(), base.c_str());
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("Main module '" + path + "' not found!");

    thunkChild = startProcessMaster(path, {base, thunkLogPathString(), logFilePathString()});
    // The hook runs with childMutex held, so it must not call childPID, childIsRunning or other
    // functions that take this lock.
    if (const StartedHook hook = startedHook.load(); hook && thunkChild)
        hook(thunkChild->pid);
    const bool running = processIsRunning(thunkChild.get());
    thunkTrace("initChild() result: %d\n", running ? 1 : 0);
    return running;
}

// Gives 0 without a child. The number of a child that has ended stays until the handle is cleared,
// so it is no proof of life.
pid_t childPID()
{
    std::lock_guard<std::mutex> lock(childMutex);
    return processId(thunkChild.get());
}

void setChildPID(pid_t pid)
{
    std::lock_guard<std::mutex> lock(childMutex);
    const pid_t old = processId(thunkChild.get());
    thunkTrace("setChildPID: old thunkChild = %016X\n", static_cast<unsigned>(old));
    if (old == pid) {
        thunkTrace("setChildPID: same process\n");
        return;
    }
    thunkTrace("setChildPID( %d ), was %d\n", static_cast<int>(pid), static_cast<int>(old));
    thunkChild = processFromNumberMaster(pid);
    if (!thunkChild)
        thunkTrace("setChildPID: processFromNumber() failed\n");
    else
        thunkTrace("setChildPID: new thunkChild = %016X", static_cast<unsigned>(thunkChild->pid));
}

// Clearing the handle is what allows initChild to start a new child; without a child the call has
// no effect.
void doneChild()
{
    std::lock_guard<std::mutex> lock(childMutex);
    if (processIsRunning(thunkChild.get())) {
        thunkTrace("### doneChild: kill child process\n");
        terminateProcess(thunkChild.get());
    }
    thunkChild.reset();
}

// The lock is needed even for this question, because processIsRunning may reap the child and write
// to the handle.
bool childIsRunning()
{
    std::lock_guard<std::mutex> lock(childMutex);
    return processIsRunning(thunkChild.get());
}

void set_terminate_grace_for_testing(int milliseconds)
{
    terminateGraceMs.store(milliseconds);
}

void set_started_hook_for_testing(StartedHook hook)
{
    startedHook.store(hook);
}

} // namespace Kesto::VRPC
