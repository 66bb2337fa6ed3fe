/*
 * Holds the server's broker behind VRPC::brokerMutex and sends replies through a short-lived
 * handle to it. sendReply looks first for a test sink, kept under a mutex of its own, and only
 * without one asks broker() for a handle. At shut-down takeBroker empties the holder,
 * waitLastHandle waits until sends in progress have dropped their handles, and the caller can then
 * destroy the broker.
 */
#include "server/brokerholder.h"

#include "VRPC/Thunk.h"

#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace Kesto {

std::shared_ptr<VRPC::Broker> slaveBroker;

namespace {

// Never destroyed: a render thread may still send while static destruction runs.
std::mutex& sinkMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

ReplySink& replySink()
{
    static auto* sink = new ReplySink;
    return *sink;
}

} // namespace

std::shared_ptr<VRPC::Broker> broker()
{
    std::lock_guard lock(VRPC::brokerMutex);
    return slaveBroker;
}

void setBroker(std::shared_ptr<VRPC::Broker> b)
{
    // Destroying a broker joins its receiver thread, which may itself be waiting for this mutex in
    // broker().
    std::shared_ptr<VRPC::Broker> previous;
    {
        std::lock_guard lock(VRPC::brokerMutex);
        previous = std::exchange(slaveBroker, std::move(b));
    }
    // A replaced broker, should it be the last handle, dies here, outside the lock.
}

std::shared_ptr<VRPC::Broker> takeBroker()
{
    std::lock_guard lock(VRPC::brokerMutex);
    return std::exchange(slaveBroker, nullptr);
}

// Meant for the handle from takeBroker: a copy still in the holder would keep the count at 2. The
// reference parameter adds nothing to the count, which is looked at before the clock, so a lone
// handle succeeds even with a zero timeout.
bool waitLastHandle(const std::shared_ptr<VRPC::Broker>& handle, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (handle.use_count() > 1) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

ReplySink setReplySinkForTesting(ReplySink sink)
{
    std::lock_guard lock(sinkMutex());
    return std::exchange(replySink(), std::move(sink));
}

void sendReply(int32_t type, uint64_t replyTo, const VRPC::Payload& bytes)
{
    try {
        {
            std::unique_lock lock(sinkMutex());
            if (replySink()) {
                // The copy lets the sink run unlocked, so it may call sendReply or replace the
                // sink without deadlock.
                ReplySink sink = replySink();
                lock.unlock();
                sink(type, replyTo, bytes);
                return;
            }
        }
        const std::shared_ptr<VRPC::Broker> b = broker();
        if (!b)
            return; // shutting down: nobody is left to read the reply
        // Checked on the 64-bit size, before the cast below narrows it to int32.
        VRPC::check_payload_size(static_cast<int64_t>(bytes.size()));
        b->send_message_async(type, replyTo, bytes.empty() ? nullptr : bytes.data(),
                              static_cast<int32_t>(bytes.size()));
    } catch (const std::exception& e) {
        VRPC::thunkError("sendReply(%d) failed: %s\n", type, e.what());
    } catch (...) {
        VRPC::thunkError("sendReply(%d) failed: unknown exception\n", type);
    }
}

} // namespace Kesto
