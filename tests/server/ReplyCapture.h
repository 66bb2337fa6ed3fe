#pragma once

#include "server/brokerholder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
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
        setReplySinkForTesting([this](int32_t type, uint64_t replyTo, const VRPC::Payload& bytes) {
            std::lock_guard lock(mutex_);
            replies_.push_back({type, replyTo, bytes});
            arrived_.notify_all();
        });
    }
    ~ReplyCapture() { setReplySinkForTesting(nullptr); }
    ReplyCapture(const ReplyCapture&) = delete;
    ReplyCapture& operator=(const ReplyCapture&) = delete;

    std::vector<Reply> replies() const
    {
        std::lock_guard lock(mutex_);
        return replies_;
    }

    // Waits until `count` replies have come; false after the timeout.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return replies_.size() >= count; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Reply> replies_;
};

} // namespace Kesto::Testing
