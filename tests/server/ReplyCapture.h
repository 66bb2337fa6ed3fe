#pragma once

#include "server/brokerholder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Kesto::Testing {

// Takes the place of the broker for the replies of one test.
class ReplyCapture
{
public:
    struct Reply
    {
        int32_t type = 0;
        uint64_t replyTo = 0;
        VRPC::Payload bytes;
    };

    ReplyCapture()
    {
        setReplySinkForTesting(
            [state = state_](int32_t type, uint64_t replyTo, const VRPC::Payload& bytes) {
                std::lock_guard lock(state->mutex);
                state->replies.push_back({type, replyTo, bytes});
                state->arrived.notify_all();
            });
    }
    ~ReplyCapture() { setReplySinkForTesting(nullptr); }
    ReplyCapture(const ReplyCapture&) = delete;
    ReplyCapture& operator=(const ReplyCapture&) = delete;

    std::vector<Reply> replies() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->replies;
    }

    // Waits until `count` replies have come; false after the timeout.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const
    {
        std::unique_lock lock(state_->mutex);
        return state_->arrived.wait_for(lock, timeout,
                                        [&] { return state_->replies.size() >= count; });
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<Reply> replies;
    };
    // Shared with the sink: a thread that took the sink before the capture went (a render
    // that a failed test stopped waiting for) may still reply into it.
    const std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace Kesto::Testing
