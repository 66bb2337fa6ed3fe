/*
 * Carries typed messages between two processes over two one-slot mailboxes, one per direction.
 * Senders wait for the outgoing slot and write into it. A receiver thread takes what comes in and
 * hands it to the handler or, when it carries a waiter token, to the synchronous send pending
 * under that token. The process shares one shutdown flag, which the loops test together with the
 * mailboxes' own shutdown state. Stopping sets that flag, wakes the sleepers, stops both mailboxes
 * and joins the receiver; destruction then also waits for calls still inside the broker.
 */
#include "VRPC/Broker.h"

#include "VRPC/Limits.h"
#include "VRPC/MsgType.h"
#include "VRPC/Thunk.h"
#include "VRPC/TimeLimits.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace Kesto::VRPC {

std::atomic<bool> processShutdown{false};
std::atomic<ProcessHandle> thunkParent{0};
std::recursive_mutex brokerMutex;

namespace {

const char* waiterText(uint64_t waiter)
{
    return waiter != 0 ? "[waiter]" : "[none]";
}

// Both ends use the same basename with opposite roles, so one end's output is the other's input:
// for basename "k" the master writes k_m2s and reads k_s2m, and the slave does the reverse.
std::string suffixed(const std::string& basename, bool masterToSlave)
{
    return basename + (masterToSlave ? "_m2s" : "_s2m");
}

} // namespace

// A pending synchronous send. Its fields are guarded by the broker's wait mutex.
struct BrokerBase::Waiter {
    Message reply;
    std::condition_variable ready_cv;
    // ready_cv can wake spuriously or be notified for a shutdown, so this flag alone says that the
    // reply has been filled in.
    bool ready = false;
};

// Counts the calls inside the broker, so that destruction waits for them before unmapping.
class BrokerBase::InFlight {
public:
    explicit InFlight(BrokerBase& broker) : broker_(broker)
    {
        std::lock_guard lock(broker_.inFlightMutex_);
        ++broker_.inFlight_;
    }
    ~InFlight()
    {
        std::lock_guard lock(broker_.inFlightMutex_);
        // The notify must happen under the lock: the destructor cannot leave its wait until the
        // lock is free, so the condition variable is not destroyed in the middle of the call.
        if (--broker_.inFlight_ == 0)
            broker_.inFlightIdle_.notify_all();
    }

private:
    BrokerBase& broker_;
};

BrokerBase::BrokerBase(const std::string& basename, BrokerRole role, MessageHandler handler)
    : token_("KESTO_VIDEO_FILTERS", 5, 5),
      in_(suffixed(basename, role == Slave), uint32_t(kSlotCapacity), role == Master),
      out_(suffixed(basename, role == Master), uint32_t(kSlotCapacity), role == Master),
      handler_(std::move(handler)),
      basename_(basename),
      role_(role)
{
    // An earlier broker of this process may have left the flag set, and receive_loop would then
    // end at once, so it is cleared before the thread starts. The thread starts in the body
    // because it uses members declared after receiverThread_, which must be constructed first.
    processShutdown = false;
    receiverThread_ = std::thread([this] { receive_loop(); });
    try {
        thunkTrace("BrokerBase ctor, [%s] basename = %s\n", role_ == Slave ? "Slave" : "Master",
                   basename_.c_str());
        if (role_ == Slave)
            watchdogThread_ = std::thread([this] { watchdog_loop(); });
    } catch (...) {
        // No destructor runs for a constructor that throws, and destroying a joinable std::thread
        // terminates the process, so the receiver is stopped and joined here.
        stop_sequence();
        throw;
    }
}

// The stop sequence wakes pending senders, the wait then lets them leave, and after that the
// members may be destroyed. The watchdog is joined here and not in stop_sequence, because it may
// itself be the thread that runs stop_sequence. Must not run on the receiver thread, which cannot
// join itself.
BrokerBase::~BrokerBase()
{
    stop_sequence();
    {
        std::unique_lock lock(inFlightMutex_);
        inFlightIdle_.wait(lock, [this] { return inFlight_ == 0; });
    }
    if (watchdogThread_.joinable())
        watchdogThread_.join();
}

void BrokerBase::stop()
{
    InFlight inFlight(*this);
    stop_sequence();
}

// May run repeatedly and from several threads: the owner, a sender whose wait failed, the watchdog
// or the receiver. The flag is set first, so that threads released by stopping the mailboxes
// already see the shutdown.
void BrokerBase::stop_sequence()
{
    thunkTrace("BrokerBase dtor, basename = %s\n", basename_.c_str());
    signal_shutdown();
    in_.stop();
    out_.stop();
    // The receiver itself (a handler calling stop) must never join itself; it ends after
    // the handler returns and is joined by whoever stops the broker later.
    if (std::this_thread::get_id() == receiverId_.load())
        return;
    // Two threads must not join the same std::thread at once. A second caller blocks here until
    // the first join is over and then finds receiverJoined_ set.
    std::lock_guard lock(joinMutex_);
    if (!receiverJoined_ && receiverThread_.joinable())
        receiverThread_.join();
    receiverJoined_ = true;
}

void BrokerBase::signal_shutdown()
{
    processShutdown = true;
    {
        // A sender tests the flag under this lock before it sleeps. Taking the lock after setting
        // the flag means the sender is either already asleep and gets the notify, or will see the
        // flag; without it the notify could fall between test and sleep and be lost.
        std::lock_guard lock(waitMutex_);
        for (auto& entry : waiters_)
            entry.second->ready_cv.notify_all();
    }
    {
        // The empty locked block closes the same gap for the watchdog, which could otherwise sleep
        // on for a full interval.
        std::lock_guard lock(watchdogMutex_);
    }
    watchdogWake_.notify_all();
}

void BrokerBase::set_peer_check(std::function<bool()> check)
{
    std::lock_guard lock(peerCheckMutex_);
    peerCheck_ = std::move(check);
}

bool BrokerBase::peer_alive(uint64_t& pid)
{
    pid = in_.pid(); // 0 until the peer's broker exists: not known yet, keep waiting
    if (pid != 0 && !isProcessAlive(processFromNumber(pid)))
        return false;
    // The check is copied and then called without the lock, so a slow check does not block
    // set_peer_check, and a check that calls set_peer_check does not deadlock.
    std::function<bool()> check;
    {
        std::lock_guard lock(peerCheckMutex_);
        check = peerCheck_;
    }
    return !check || check();
}

// Rejects a bad payload before a slot is taken or a waiter registered. With the present limit,
// 150,568,576 bytes pass and 150,568,577 throw; a null pointer passes with length 0 and throws
// with length 5.
void BrokerBase::check_send(const char* function, int32_t type, const void* extra, int32_t xlen) const
{
    if (int64_t(xlen) > kMaxPayload)
        throw std::runtime_error(std::string(function) + " -- too big data");
    if (xlen < 0)
        throw std::runtime_error(std::string(function) + " -- bad length");
    if (!extra && xlen > 0) {
        thunkError("%s( %d ) - extra is NULL, xlen = %d\n", function, int(type), int(xlen));
        throw std::runtime_error(std::string(function) + "() - extra is NULL");
    }
}

// Returns true once the message is written, and false, with nothing written, when the connection
// is shut down.
bool BrokerBase::write_message(int32_t type, uint64_t waiter, uint64_t replyTo, const void* extra,
                               int32_t xlen)
{
    auto deadline = std::chrono::steady_clock::now() + time_limits().slot;
    // Queued writers give up as soon as the connection shuts down, without an alert.
    auto result = out_.acquire_slot(deadline, [this] { return processShutdown || out_.is_shut_down(); });
    if (result == Pump::WaitResult::TimedOut) {
        thunkErrorToUser("Writer: s_empty.timed_wait() failed");
        out_.stop();
    }
    // A shutdown seen in the mailbox is spread to the process-wide flag, which also wakes senders
    // waiting for replies and the watchdog.
    if (out_.is_shut_down() && !processShutdown)
        signal_shutdown();
    if (processShutdown) {
        // Just an acquired slot may be handed back; after any other result this thread owns none,
        // and a release would post a slot too many.
        if (result == Pump::WaitResult::Acquired)
            out_.release_slot(); // hand the slot on to the next queued writer
        return false;
    }
    out_.write(type, waiter, replyTo, extra, xlen);
    return true;
}

// Also the way to answer a synchronous request: pass the request's replyTo as waiter. The message
// itself goes out with replyTo 0, so it names no pending send of this side.
void BrokerBase::send_message_async(int32_t type, uint64_t waiter, const void* extra, int32_t xlen)
{
    InFlight inFlight(*this);
    std::string_view name = msg_type_name(type);
    thunkTrace("BrokerBase::send_message_async() : type = %d [%.*s] (%d bytes), %s\n", int(type),
               int(name.size()), name.data(), int(xlen), waiterText(waiter));
    check_send("send_message_async", type, extra, xlen);
    if (!write_message(type, waiter, 0, extra, xlen))
        thunkTrace("BrokerBase::send_message_async() : shutdown\n");
}

// The token travels in replyTo and comes back in the answer's waiter field. With token 7 the
// request carries replyTo 7, and the answer arrives with waiter 7, under which deliver_reply finds
// w.
void BrokerBase::send_message_sync(int32_t type, uint64_t waiter, const void* extra, int32_t xlen,
                                   Message& reply, int seconds)
{
    InFlight inFlight(*this);
    std::string_view name = msg_type_name(type);
    thunkTrace("BrokerBase::send_message_sync() : type = %d [%.*s] (%d bytes), %s\n", int(type),
               int(name.size()), name.data(), int(xlen), waiterText(waiter));
    check_send("send_message_sync", type, extra, xlen);

    Waiter w;
    // The caller's reply buffer goes to the receiver, which copies the answer into it. Moved
    // before registering: from then on only the wait mutex guards the waiter.
    w.reply.extra = std::move(reply.extra);
    uint64_t token;
    {
        // Registration comes before the write, because the answer may arrive before write_message
        // returns and deliver_reply drops answers with an unknown token. Tokens start at 1, since
        // 0 in the waiter field marks a request.
        std::lock_guard lock(waitMutex_);
        token = nextToken_++;
        waiters_.emplace(token, &w);
    }
    // The map points at w in this stack frame. The entry must be gone before the frame ends, or a
    // late answer would be written into dead memory.
    auto giveUp = [&] {
        std::lock_guard lock(waitMutex_);
        waiters_.erase(token);
        reply.extra = std::move(w.reply.extra);
    };

    bool written;
    try {
        written = write_message(type, waiter, token, extra, xlen);
    } catch (...) {
        giveUp();
        throw;
    }
    if (!written) {
        giveUp();
        thunkTrace("BrokerBase::send_message_sync() : shutdown\n");
        return;
    }

    using Clock = std::chrono::steady_clock;
    TimeLimits limits = time_limits();
    // Zero or negative seconds give a limit that is not reached in practice; the wait then ends
    // with an answer, a shutdown or a dead peer.
    auto limit = seconds > 0 ? Clock::now() + seconds * limits.syncSecond : Clock::time_point::max();
    bool timedOut = false;
    bool peerGone = false;
    uint64_t peerPid = 0;
    {
        std::unique_lock lock(waitMutex_);
        auto done = [&] { return w.ready || processShutdown; };
        while (!done()) {
            auto now = Clock::now();
            if (now >= limit) {
                timedOut = true;
                break;
            }
            // Waiting in slices lets the peer be checked in between. The last slice is cut to the
            // limit: with 30 ms left and a slice of 100 ms, the wait is 30 ms.
            auto sliceEnd = limit - now < limits.slice ? limit : now + limits.slice;
            if (w.ready_cv.wait_until(lock, sliceEnd, done))
                break;
            // A peer that dies without its stop sequence sets no shutdown byte.
            lock.unlock();
            // The installed check is foreign code, and the receiver needs the wait mutex to
            // deliver the answer, so the mutex is not held here.
            bool alive = peer_alive(peerPid);
            lock.lock();
            // An answer or a shutdown may have come in while the lock was open; either takes
            // precedence over the dead peer.
            if (!alive && !done()) {
                peerGone = true;
                break;
            }
        }
        if (w.ready)
            reply = std::move(w.reply);
        else
            reply = Message{};
        waiters_.erase(token);
    }

    // Alerts and the stop sequence run with no lock held.
    if (timedOut) {
        thunkErrorToUser("send_message_sync() timeout (%d seconds), msg %d", seconds, int(type));
        stop_sequence();
    } else if (peerGone) {
        thunkError("BrokerBase::send_message_sync() : peer process %llu is gone\n",
                   static_cast<unsigned long long>(peerPid));
        stop_sequence();
    }
}

void BrokerBase::receive_loop()
{
    receiverId_ = std::this_thread::get_id();
    // Reused from one message to the next, so large payloads land in warm memory.
    Message message;
    bool slotPending = true; // the slot is posted free once when the loop ends on shutdown
    auto stopping = [this] { return processShutdown || in_.is_shut_down(); };
    while (!processShutdown) {
        auto deadline = std::chrono::steady_clock::now() + time_limits().slot;
        auto result = in_.wait_message(deadline, stopping);
        if (result == Pump::WaitResult::TimedOut)
            continue;
        if (in_.is_shut_down()) {
            thunkTrace("Pump::Reader(): shutdown encountered\n");
            if (!processShutdown)
                signal_shutdown();
        }
        if (processShutdown)
            break;
        if (!in_.read(message)) {
            // On this thread stop_sequence returns without joining. The slot is still taken and is
            // released after the loop.
            stop_sequence(); // a header no writer of ours produces: the connection is broken
            break;
        }
        std::string_view name = msg_type_name(message.type);
        thunkTrace("BrokerBase::receiver() : type = %d [%.*s] (%d bytes), %s\n", int(message.type),
                   int(name.size()), name.data(), int(message.xlen), waiterText(message.waiter));
        if (message.waiter != 0)
            deliver_reply(message);
        else
            dispatch(message);
        in_.release_slot();
        // The slot was released just above, so the release after the loop must be skipped or it
        // would be posted twice.
        if (processShutdown) {
            slotPending = false;
            break;
        }
    }
    if (slotPending) {
        thunkTrace("BrokerBase::receiver() : shutdown\n");
        in_.release_slot();
    }
}

void BrokerBase::deliver_reply(Message& message)
{
    // The lock is held through the notify, because w lives on the sender's stack and may vanish as
    // soon as the sender can take the lock and see ready. A sender that timed out has already
    // erased its token, so its late answer finds no entry.
    std::lock_guard lock(waitMutex_);
    auto it = waiters_.find(message.waiter);
    if (it == waiters_.end()) {
        thunkTrace("BrokerBase::receiver() : reply for no pending waiter dropped\n");
        return;
    }
    Waiter& w = *it->second;
    w.reply.waiter = message.waiter;
    w.reply.replyTo = message.replyTo;
    w.reply.xlen = message.xlen;
    w.reply.type = message.type;
    // Swap, not move: the receiver keeps the waiter's old buffer for the next message.
    w.reply.extra.swap(message.extra);
    w.ready = true;
    w.ready_cv.notify_all();
    thunkTrace("BrokerBase::receiver() : reply received\n");
}

void BrokerBase::dispatch(Message& message)
{
    thunkTrace("BrokerBase::receiver() : dispatching...\n");
    // An exception must not end the receiver thread (and with it the whole process).
    try {
        handler_(message);
    } catch (const std::exception& e) {
        thunkError("BrokerBase::receiver() : handler failed: %s\n", e.what());
    } catch (...) {
        thunkError("BrokerBase::receiver() : handler failed\n");
    }
}

// Polls the parent once per interval, after sleeping first. On the parent's death it runs the stop
// sequence itself and can join the receiver, being a different thread.
void BrokerBase::watchdog_loop()
{
    auto interval = time_limits().watchdog;
    while (!processShutdown) {
        {
            std::unique_lock lock(watchdogMutex_);
            watchdogWake_.wait_for(lock, interval, [] { return processShutdown.load(); });
        }
        if (processShutdown)
            break;
        if (!isProcessAlive(thunkParent)) {
            stop_sequence();
            break;
        }
    }
}

Broker::Broker(const std::string& basename, BrokerRole role, MessageHandler handler)
    : p(std::make_unique<BrokerBase>(basename, role, std::move(handler)))
{
    // The peer reads this number through its incoming mailbox; until it is set, the peer's
    // peer_alive gets 0 and skips the process test.
    p->out().set_pid(selfPID());
    if (role == Slave && thunkParent == 0)
        thunkParent = processFromNumber(p->in().pid());
}

Broker::~Broker() = default;

void Broker::send_message_async(int32_t type, uint64_t waiter, const void* extra, int32_t xlen)
{
    if (!p) {
        thunkError("send_message_async( %d, %d, %p, %d ) - p is NULL\n", int(type), int(waiter), extra,
                   int(xlen));
        throw std::runtime_error("send_message_async() - p is NULL");
    }
    p->send_message_async(type, waiter, extra, xlen);
}

void Broker::send_message_sync(int32_t type, uint64_t waiter, const void* extra, int32_t xlen,
                               Message& reply, int seconds)
{
    if (!p) {
        thunkError("send_message_sync( %d, %d, %p, %d ) - p is NULL\n", int(type), int(waiter), extra,
                   int(xlen));
        throw std::runtime_error("send_message_sync() - p is NULL");
    }
    if (type != M2S_Render) {
        p->send_message_sync(type, waiter, extra, xlen, reply, seconds);
        return;
    }
    FilterSemaphore& filters = p->filter_semaphore();
    // The release is repeated in the catch branch so that acquire and release stay paired when the
    // send throws.
    filters.acquire();
    try {
        p->send_message_sync(type, waiter, extra, xlen, reply, seconds);
    } catch (...) {
        filters.release();
        throw;
    }
    filters.release();
}

void Broker::stop()
{
    p->stop();
}

void remove_mailbox_files(const std::string& basename)
{
    for (bool masterToSlave : {true, false}) {
        const std::string path = suffixed(basename, masterToSlave);
        // A file that is already gone is no error, and a failure on one direction does not keep
        // the other from being tried.
        if (unlink_retrying_eintr(path) == 0)
            thunkTrace("Successfully removed %s\n", path.c_str());
        else if (errno != ENOENT)
            thunkError("Can't remove %s: %s\n", path.c_str(), std::strerror(errno));
    }
}

void send_message_async(Broker* broker, int32_t type, uint64_t waiter, const void* extra, int32_t xlen)
{
    if (!broker) {
        thunkError("send_message_async( %d, %d, %p, %d ) - this is NULL\n", int(type), int(waiter), extra,
                   int(xlen));
        throw std::runtime_error("send_message_async() - this is NULL");
    }
    broker->send_message_async(type, waiter, extra, xlen);
}

void send_message_sync(Broker* broker, int32_t type, uint64_t waiter, const void* extra, int32_t xlen,
                       Message& reply, int seconds)
{
    if (!broker) {
        thunkError("send_message_sync( %d, %d, %p, %d ) - this is NULL\n", int(type), int(waiter), extra,
                   int(xlen));
        throw std::runtime_error("send_message_sync() - this is NULL");
    }
    broker->send_message_sync(type, waiter, extra, xlen, reply, seconds);
}

} // namespace Kesto::VRPC
