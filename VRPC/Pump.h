#pragma once

#include "VRPC/Message.h"
#include "VRPC/SharedSemaphore.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace Kesto::VRPC {

// The control block at the start of a mailbox file (little-endian). The slot follows at
// offset 24: waiter u64, replyTo u64, xlen i32, 4 reserved, type i32, 4 reserved, payload.
struct PumpHeader {
    uint32_t s_empty;     // "slot free"; 1 when created
    uint32_t s_full;      // "message present"; 0 when created
    uint32_t capacity;    // slot header + largest payload
    uint8_t shutdown;     // 1 once this mailbox is shut down, for good
    uint8_t reserved[3];  // never written
    uint64_t pid;         // process that writes into this file; 0 until its broker exists
};
static_assert(sizeof(PumpHeader) == 24);

// One mailbox: a file of fixed size that both processes map, holding the control block and
// exactly one message slot. Writers queue on "slot free", the one reader waits on "message
// present". The creating side (the master) makes the file and removes it again.
class Pump {
public:
    using WaitResult = SharedSemaphore::WaitResult;
    using Clock = std::chrono::steady_clock;

    Pump(const std::string& name, uint32_t capacity, bool create);
    ~Pump();
    Pump(const Pump&) = delete;
    Pump& operator=(const Pump&) = delete;

    const std::string& name() const { return name_; }
    PumpHeader* header() const { return header_; }
    // The slot header; the payload starts 32 bytes further.
    uint8_t* slot() const;

    bool is_shut_down() const;
    uint64_t pid() const;
    void set_pid(uint64_t pid);

    // Writer side. The slot is taken until the reader has handled the message, or until
    // release_slot() gives it back unused.
    WaitResult acquire_slot(Clock::time_point deadline, const std::function<bool()>& cancelled);
    void release_slot();
    // Fills the taken slot and signals "message present". When the disk space for the message
    // cannot be reserved, gives the slot back and throws std::runtime_error: a sparse file on
    // a full disk must never turn a store into SIGBUS.
    void write(int32_t type, uint64_t waiter, uint64_t replyTo, const void* extra, int32_t xlen);
    // Posts "message present" with whatever the slot holds.
    void post_message();

    // Reader side.
    WaitResult wait_message(Clock::time_point deadline, const std::function<bool()>& cancelled);
    // Copies header and payload out of the slot; message.extra is reused as the buffer.
    // Returns false, with an error line, when the header's length is out of range.
    bool read(Message& message) const;

    // Sets the shutdown byte and wakes every reader and writer of this mailbox.
    void stop();

    // Disk-space reservation; returns 0 or an errno value.
    using ReserveFunction = int (*)(int fd, off_t offset, off_t length);

    // Waits until every file eraser has finished or given up (static teardown does this),
    // but no longer than an eraser's whole retry time and two retry pauses. An eraser still
    // running then (an unlink or a log write that hangs) is let go: it goes on alone in code
    // that stays mapped, and no later wait waits for it again.
    static void wait_for_erasers();
    // Begins an unload: has every file eraser make one last try at once instead of retrying
    // out its time, then waits for them as above. From then on a file that cannot be removed
    // gets its last try on the caller's thread, and no eraser thread starts.
    static void end_erasers();
    // Whether an eraser has pinned the shared object that holds this code: it then stays
    // mapped, and its static objects live, until the process ends, whatever dlclose is
    // called. Never so for a program, which nothing unmaps.
    static bool module_pinned();

private:
    void reserve(int64_t end);

    std::string removeName_;
    PumpHeader* header_ = nullptr;
    uint32_t capacity_;
    bool create_;
    std::string name_;
    int fd_ = -1;
    size_t mappedSize_ = 0;
    SharedSemaphore empty_;
    SharedSemaphore full_;
    std::atomic<int64_t> reservedUpTo_{0};
};

// unlink(2), tried again while a signal interrupts it; returns its result, errno as it left it.
int unlink_retrying_eintr(const std::string& path);

// Test seams: only tests call these.

// Replaces the disk-space reservation of every mailbox; nullptr restores the real one.
void set_pump_reserve_function_for_testing(Pump::ReserveFunction function);
// Runs on an eraser's thread after it has reported its end, as the rest of its way out
// does; it is given the path of that eraser's file.
void set_eraser_exit_hook_for_testing(void (*hook)(const char* path));

} // namespace Kesto::VRPC
