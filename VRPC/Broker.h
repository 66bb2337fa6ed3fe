#pragma once

#include "VRPC/FilterSemaphore.h"
#include "VRPC/Linux/Process.h"
#include "VRPC/Message.h"
#include "VRPC/Pump.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace Kesto::VRPC {

enum BrokerRole { Slave = 0, Master = 1 };

// Runs on the receiver thread for every request; the incoming slot stays taken until it
// returns, so a handler must not wait for a further message of the same direction.
using MessageHandler = std::function<void(Message&)>;

// Set once the connection of this process is shut down, by whichever path; cleared by
// every broker constructor. So a process holds at most one live broker.
extern std::atomic<bool> processShutdown;
// The master process as the slave sees it; 0 until known.
extern std::atomic<ProcessHandle> thunkParent;
// Guards the render server's global broker holder.
extern std::recursive_mutex brokerMutex;

// One process's end of a VRPC connection: the two mailboxes, the receiver thread and, in
// the slave, the watchdog of the parent process.
class BrokerBase {
public:
    BrokerBase(const std::string& basename, BrokerRole role, MessageHandler handler);
    ~BrokerBase();
    BrokerBase(const BrokerBase&) = delete;
    BrokerBase& operator=(const BrokerBase&) = delete;

    // Returns once the message is in the slot, or at once when the connection is shut down.
    void send_message_async(int32_t type, uint64_t waiter, const void* extra, int32_t xlen);
    // Sends and waits for the answer; seconds 0 means no limit. Every failure (time-out,
    // shutdown, dead peer) leaves an empty reply of type 0. The reply's buffer is reused.
    void send_message_sync(int32_t type, uint64_t waiter, const void* extra, int32_t xlen,
                           Message& reply, int seconds);
    // The stop sequence. From the receiver thread (a handler) it only signals.
    void stop();

    // An extra condition a waiting master checks on its peer, besides the peer's pid; the
    // plug-in installs "the render server still runs".
    void set_peer_check(std::function<bool()> check);

    Pump& in() { return in_; }
    Pump& out() { return out_; }
    FilterSemaphore& filter_semaphore() { return token_; }

private:
    struct Waiter;
    class InFlight;

    void receive_loop();
    void deliver_reply(Message& message);
    void dispatch(Message& message);
    void watchdog_loop();
    void stop_sequence();
    void signal_shutdown();
    void check_send(const char* function, int32_t type, const void* extra, int32_t xlen) const;
    bool write_message(int32_t type, uint64_t waiter, uint64_t replyTo, const void* extra, int32_t xlen);
    bool peer_alive(uint64_t& pid);

    FilterSemaphore token_;
    Pump in_;
    Pump out_;
    MessageHandler handler_;
    std::thread receiverThread_;
    std::thread watchdogThread_;
    std::string basename_;
    BrokerRole role_;
    std::atomic<std::thread::id> receiverId_{};

    // One lock for the token map, every waiter's flag and reply.
    std::mutex waitMutex_;
    std::unordered_map<uint64_t, Waiter*> waiters_;
    uint64_t nextToken_ = 1;

    std::mutex peerCheckMutex_;
    std::function<bool()> peerCheck_;

    std::mutex joinMutex_;
    bool receiverJoined_ = false;

    std::mutex inFlightMutex_;
    std::condition_variable inFlightIdle_;
    int inFlight_ = 0;

    std::mutex watchdogMutex_;
    std::condition_variable watchdogWake_;
};

// The facade the rest of the system holds.
class Broker {
public:
    Broker(const std::string& basename, BrokerRole role, MessageHandler handler);
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    void send_message_async(int32_t type, uint64_t waiter, const void* extra, int32_t xlen);
    void send_message_sync(int32_t type, uint64_t waiter, const void* extra, int32_t xlen,
                           Message& reply, int seconds);
    void stop();

    BrokerBase* base() const { return p.get(); }

private:
    std::unique_ptr<BrokerBase> p;
};

// Removes the two mailbox files of `basename`. Only for a slave whose master died: the
// master removes them itself when it ends, and may make them again for a new connection.
void remove_mailbox_files(const std::string& basename);

// Sends through a broker that may be missing: a null broker writes an error line and
// throws std::runtime_error. Checked here, before any member is entered.
void send_message_async(Broker* broker, int32_t type, uint64_t waiter, const void* extra, int32_t xlen);
void send_message_sync(Broker* broker, int32_t type, uint64_t waiter, const void* extra, int32_t xlen,
                       Message& reply, int seconds);

} // namespace Kesto::VRPC
