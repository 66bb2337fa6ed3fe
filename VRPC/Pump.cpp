#include "VRPC/Pump.h"

#include "VRPC/Limits.h"
#include "VRPC/StreamCopy.h"
#include "VRPC/Thunk.h"
#include "VRPC/TimeLimits.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <iterator>
#include <link.h>
#include <list>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Kesto::VRPC {

namespace {

constexpr size_t kWaiterOffset = 0;
constexpr size_t kReplyToOffset = 8;
constexpr size_t kXlenOffset = 16;
constexpr size_t kTypeOffset = 24;
constexpr size_t kPayloadOffset = size_t(kMessageHeaderSize);

int reserveWithFallocate(int fd, off_t offset, off_t length)
{
    // fallocate(2) rather than posix_fallocate(3): the library fallback of the latter writes
    // single bytes into the file, which could race with the peer's counters.
    int result;
    do {
        result = ::fallocate(fd, 0, offset, length);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return 0;
    // A file system that cannot reserve gives no guarantee either way; go on as before.
    return errno == EOPNOTSUPP ? 0 : errno;
}

std::atomic<Pump::ReserveFunction> reserveFunction{&reserveWithFallocate};
std::atomic<void (*)(const char*)> eraserExitHook{nullptr};

// The library keeps every eraser thread and joins it: a thread that had only signalled its
// end could still be returning through this shared object's code (the lambda, its state's
// destructor) when the host unmaps it. One still running when a wait's bound has passed is
// let go instead; the object was pinned before the first eraser started, so its code stays.
// The registry itself is never destroyed, so an eraser can always report to it.
struct EraserRegistry {
    struct Eraser {
        std::thread thread;
        bool done = false;
        bool letGo = false; // still running past a wait's bound: no later wait is held up by it
    };
    std::mutex mutex;
    std::condition_variable idle;
    std::condition_variable wake; // cuts an eraser's pause short
    std::list<Eraser> threads;    // a list: each thread keeps a pointer to its own entry
    // An unload has begun: each eraser makes one last try and ends, and a removal that fails
    // from now on makes its last try on the caller's thread. It stays set: the unload's own
    // teardown follows, and a thread started there could outlive the mapping of its code.
    bool hurry = false;
    // What keeps this code's object mapped until the process ends, if anything.
    enum class Pin { None, Program, SharedObject } pin = Pin::None;
    bool tornDown = false; // after teardown, removals are retried on the caller's thread
};

// Kept in static storage rather than on the heap: when the plug-in is unloaded its memory
// goes with the shared object instead of leaking.
EraserRegistry& erasers()
{
    alignas(EraserRegistry) static unsigned char storage[sizeof(EraserRegistry)];
    static EraserRegistry* registry = new (storage) EraserRegistry;
    return *registry;
}

// Takes the erasers that have finished out of the registry; the caller joins them without
// holding the lock. With `letGoTheRest`, one still running past its bound (an unlink or a
// log write that hangs) is let go rather than blocking the caller for good; its entry stays
// in the registry, where the thread can still mark it done.
std::list<EraserRegistry::Eraser> takeFinished(EraserRegistry& registry, bool letGoTheRest)
{
    std::list<EraserRegistry::Eraser> finished;
    for (auto it = registry.threads.begin(); it != registry.threads.end();) {
        auto next = std::next(it);
        if (it->done) {
            finished.splice(finished.end(), registry.threads, it);
        } else if (letGoTheRest && !it->letGo) {
            it->thread.detach();
            it->letGo = true;
        }
        it = next;
    }
    return finished;
}

void joinFinished(std::list<EraserRegistry::Eraser>& finished)
{
    for (EraserRegistry::Eraser& eraser : finished) {
        if (eraser.thread.joinable()) // not one that was let go earlier
            eraser.thread.join();
    }
}

// Waits, within its bound, for every eraser that no earlier wait has let go, then lets go
// of the ones still running. `tearDown` closes the registry in the same hold of its lock,
// so that no eraser can start between the last look and the close.
void waitForErasers(bool tearDown)
{
    EraserRegistry& registry = erasers();
    TimeLimits limits = time_limits();
    // Every eraser gives up at its deadline; allow one more retry pause on top.
    auto bound = limits.eraser + 2 * limits.eraserRetry;
    std::list<EraserRegistry::Eraser> finished;
    {
        std::unique_lock lock(registry.mutex);
        registry.idle.wait_for(lock, bound, [&] {
            return std::all_of(registry.threads.begin(), registry.threads.end(),
                               [](const EraserRegistry::Eraser& eraser) { return eraser.done || eraser.letGo; });
        });
        finished = takeFinished(registry, true);
        if (tearDown)
            registry.tornDown = true;
    }
    joinFinished(finished);
}

// The pause between two tries. Returns true, at once, when an unload hurries the erasers.
bool pauseUnlessHurried(std::chrono::milliseconds pause)
{
    EraserRegistry& registry = erasers();
    std::unique_lock lock(registry.mutex);
    return registry.wake.wait_for(lock, pause, [&] { return registry.hurry; });
}

void eraseWithRetries(const std::string& path)
{
    TimeLimits limits = time_limits();
    auto deadline = std::chrono::steady_clock::now() + limits.eraser;
    bool lastTry = false;
    for (;;) {
        if (unlink_retrying_eintr(path) == 0) {
            thunkTrace("Eraser thread: successfully removed %s\n", path.c_str());
            return;
        }
        // Someone else removed it meanwhile (a temporary-file cleaner, the user): done.
        if (errno == ENOENT) {
            thunkTrace("Eraser thread: %s is already gone\n", path.c_str());
            return;
        }
        if (lastTry)
            break;
        lastTry = pauseUnlessHurried(limits.eraserRetry);
        if (!lastTry && std::chrono::steady_clock::now() >= deadline)
            break;
    }
    thunkError("Eraser thread ERROR: can't remove %s after delayed retries\n", path.c_str());
}

// An eraser may outlive every wait for it, so the object that holds its code must stay
// mapped for as long as the process runs. That has to be settled before the thread starts:
// once the host's dlclose is under way, marking the object permanent no longer keeps it.
// In a program rather than a plug-in this changes nothing.
using Pin = EraserRegistry::Pin;
Pin pinThisModule()
{
    Dl_info info;
    link_map* module = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(&pinThisModule), &info, reinterpret_cast<void**>(&module),
                  RTLD_DL_LINKMAP) == 0
        || !module)
        return Pin::None;
    // The name the loader knows the object by (empty for the program itself), so that no
    // file is looked up again.
    if (!::dlopen(module->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
        return Pin::None;
    return module->l_name && module->l_name[0] != '\0' ? Pin::SharedObject : Pin::Program;
}

// Called from ~Pump, so it must not throw: whatever keeps a thread from starting (no
// memory for its entry, its path or its state, no thread to be had, no pin) leaves the
// removal to the caller's thread.
void startEraser(const std::string& path) noexcept
{
    EraserRegistry& registry = erasers();
    bool pinNow = false;
    {
        std::lock_guard lock(registry.mutex);
        pinNow = !registry.hurry && !registry.tornDown && registry.pin == Pin::None;
    }
    // Outside the lock: dlopen takes the loader's lock, which an unload holds while it runs
    // the teardown that takes this one.
    if (pinNow) {
        const Pin pin = pinThisModule();
        if (pin != Pin::None) {
            std::lock_guard lock(registry.mutex);
            registry.pin = pin;
        }
    }
    std::list<EraserRegistry::Eraser> finished;
    bool started = false;
    {
        std::lock_guard lock(registry.mutex);
        finished = takeFinished(registry, false);
        if (!registry.hurry && !registry.tornDown && registry.pin != Pin::None) {
            EraserRegistry::Eraser* entry = nullptr;
            try {
                entry = &registry.threads.emplace_back();
                // Made under the lock, so the entry holds its thread before anyone can join it.
                entry->thread = std::thread([path, entry] {
                    eraseWithRetries(path);
                    EraserRegistry& registry = erasers();
                    {
                        std::lock_guard lock(registry.mutex);
                        entry->done = true;
                        registry.idle.notify_all();
                    }
                    if (auto hook = eraserExitHook.load())
                        hook(path.c_str());
                });
                started = true;
            } catch (...) {
                if (entry)
                    registry.threads.pop_back();
            }
        }
    }
    joinFinished(finished);
    if (!started)
        eraseWithRetries(path);
}

struct EraserTeardown {
    ~EraserTeardown() { waitForErasers(true); }
} eraserTeardown;

} // namespace

int unlink_retrying_eintr(const std::string& path)
{
    int result;
    do {
        result = ::unlink(path.c_str());
    } while (result != 0 && errno == EINTR);
    return result;
}

void Pump::wait_for_erasers()
{
    waitForErasers(false);
}

void Pump::end_erasers()
{
    EraserRegistry& registry = erasers();
    {
        std::lock_guard lock(registry.mutex);
        registry.hurry = true;
    }
    registry.wake.notify_all();
    waitForErasers(false);
}

bool Pump::module_pinned()
{
    EraserRegistry& registry = erasers();
    std::lock_guard lock(registry.mutex);
    return registry.pin == EraserRegistry::Pin::SharedObject;
}

Pump::Pump(const std::string& name, uint32_t capacity, bool create)
    : capacity_(capacity), create_(create), name_(name), empty_(nullptr), full_(nullptr)
{
    thunkTrace("Pump : %s\n", name_.c_str());
    const off_t fileSize = off_t(capacity_) + off_t(kControlBlockSize);

    if (create_) {
        struct stat existing;
        if (::lstat(name_.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))
            throw std::runtime_error("Pump: " + name_ + " is a symbolic link");
        unlink_retrying_eintr(name_); // any failure shows in the exclusive create below
        fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(), "Pump: can't create " + name_);
        // Sparse: only the last byte is written, the rest reads as zero.
        ssize_t n;
        do {
            n = ::pwrite(fd_, "", 1, fileSize - 1);
        } while (n < 0 && errno == EINTR);
        if (n != 1) {
            int error = errno;
            ::close(fd_);
            unlink_retrying_eintr(name_);
            throw std::system_error(error, std::generic_category(), "Pump: can't size " + name_);
        }
    } else {
        fd_ = ::open(name_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
            int error = errno;
            if (error == ENOENT)
                thunkError("Pump ctor: \"%s\" not exists\n", name_.c_str());
            throw std::system_error(error, std::generic_category(), "Pump: can't open " + name_);
        }
    }

    struct stat st;
    if (::fstat(fd_, &st) != 0 || st.st_size != fileSize) {
        ::close(fd_);
        if (create_)
            unlink_retrying_eintr(name_);
        throw std::runtime_error("Pump: size mismatch");
    }

    void* mapping = ::mmap(nullptr, size_t(fileSize), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapping == MAP_FAILED) {
        int error = errno;
        ::close(fd_);
        if (create_)
            unlink_retrying_eintr(name_);
        throw std::system_error(error, std::generic_category(), "Pump: can't map " + name_);
    }
    mappedSize_ = size_t(fileSize);
    // Each side touches only the message at the front of the slot. On a disk-backed file a fault
    // would also read the pages around it, up to the readahead window (128 KiB by default), and
    // so keep pages past the message's end in memory that neither side reads; tmpfs reads
    // nothing around a fault. Only a hint.
    (void)::madvise(mapping, mappedSize_, MADV_RANDOM);
    header_ = static_cast<PumpHeader*>(mapping);
    // One hand-over object for both: the slot is handed on by the two in turn.
    empty_ = SharedSemaphore(&header_->s_empty, header_);
    full_ = SharedSemaphore(&header_->s_full, header_);

    if (create_) {
        empty_.init(1);
        full_.init(0);
        header_->capacity = capacity_;
        __atomic_store_n(&header_->shutdown, uint8_t(0), __ATOMIC_SEQ_CST);
        __atomic_store_n(&header_->pid, uint64_t(0), __ATOMIC_SEQ_CST);
    }
}

Pump::~Pump()
{
    if (create_)
        removeName_ = std::move(name_);
    ::munmap(header_, mappedSize_);
    ::close(fd_);
    if (removeName_.empty())
        return;
    if (unlink_retrying_eintr(removeName_) == 0) {
        thunkTrace("Successfully removed %s\n", removeName_.c_str());
        return;
    }
    // A file that is already gone needs no eraser, and so no pin: a plug-in whose mailboxes
    // were cleaned away by someone else must still be unloadable.
    if (errno == ENOENT) {
        thunkTrace("%s is already gone\n", removeName_.c_str());
        return;
    }
    thunkTrace("Can't remove %s, use eraser thread\n", removeName_.c_str());
    startEraser(removeName_);
}

uint8_t* Pump::slot() const
{
    return reinterpret_cast<uint8_t*>(header_) + kControlBlockSize;
}

bool Pump::is_shut_down() const
{
    return __atomic_load_n(&header_->shutdown, __ATOMIC_SEQ_CST) != 0;
}

uint64_t Pump::pid() const
{
    return __atomic_load_n(&header_->pid, __ATOMIC_SEQ_CST);
}

void Pump::set_pid(uint64_t pid)
{
    __atomic_store_n(&header_->pid, pid, __ATOMIC_SEQ_CST);
}

Pump::WaitResult Pump::acquire_slot(Clock::time_point deadline, const std::function<bool()>& cancelled)
{
    return empty_.wait_until(deadline, cancelled);
}

void Pump::release_slot()
{
    empty_.post();
}

void Pump::reserve(int64_t end)
{
    ReserveFunction function = reserveFunction.load();
    // Blocks once reserved stay reserved, so only growth needs another call.
    if (function == &reserveWithFallocate && end <= reservedUpTo_.load())
        return;
    if (function(fd_, 0, off_t(end)) != 0)
        throw std::runtime_error("Pump: no space for message");
    int64_t previous = reservedUpTo_.load();
    while (previous < end && !reservedUpTo_.compare_exchange_weak(previous, end)) {
    }
}

void Pump::write(int32_t type, uint64_t waiter, uint64_t replyTo, const void* extra, int32_t xlen)
{
    try {
        reserve(kControlBlockSize + kMessageHeaderSize + xlen);
    } catch (...) {
        release_slot();
        throw;
    }
    uint8_t* s = slot();
    // Field by field: the reserved bytes between them are never written.
    std::memcpy(s + kWaiterOffset, &waiter, sizeof waiter);
    std::memcpy(s + kReplyToOffset, &replyTo, sizeof replyTo);
    std::memcpy(s + kXlenOffset, &xlen, sizeof xlen);
    std::memcpy(s + kTypeOffset, &type, sizeof type);
    copy_for_peer(s + kPayloadOffset, extra, size_t(xlen));
    full_.post();
}

void Pump::post_message()
{
    full_.post();
}

Pump::WaitResult Pump::wait_message(Clock::time_point deadline, const std::function<bool()>& cancelled)
{
    return full_.wait_until(deadline, cancelled);
}

bool Pump::read(Message& message) const
{
    const uint8_t* s = slot();
    int32_t xlen;
    std::memcpy(&xlen, s + kXlenOffset, sizeof xlen);
    if (xlen < 0 || int64_t(xlen) > int64_t(capacity_) - kMessageHeaderSize) {
        thunkError("Pump::Reader(): bad xlen %d\n", int(xlen));
        return false;
    }
    std::memcpy(&message.waiter, s + kWaiterOffset, sizeof message.waiter);
    std::memcpy(&message.replyTo, s + kReplyToOffset, sizeof message.replyTo);
    std::memcpy(&message.type, s + kTypeOffset, sizeof message.type);
    message.xlen = xlen;
    // assign() copies into the buffer's existing capacity, or into new storage, without
    // clearing it first.
    const uint8_t* payload = s + kPayloadOffset;
    message.extra.assign(payload, payload + xlen);
    return true;
}

void Pump::stop()
{
    __atomic_store_n(&header_->shutdown, uint8_t(1), __ATOMIC_SEQ_CST);
    full_.post_and_wake_all();
    empty_.post_and_wake_all();
}

void set_pump_reserve_function_for_testing(Pump::ReserveFunction function)
{
    reserveFunction.store(function ? function : &reserveWithFallocate);
}

void set_eraser_exit_hook_for_testing(void (*hook)(const char* path))
{
    eraserExitHook.store(hook);
}

} // namespace Kesto::VRPC
