#pragma once

#include <cstdint>

namespace Kesto::VRPC {

// Geometry of one mailbox file: a 24-byte control block (two semaphores, capacity,
// shutdown byte, writer pid), then one message slot of a 32-byte header and its payload.
constexpr int64_t kMailboxFileSize = 150568632;
constexpr int64_t kControlBlockSize = 24;
constexpr int64_t kMessageHeaderSize = 32;
constexpr int64_t kSlotCapacity = kMailboxFileSize - kControlBlockSize;      // 150,568,608
constexpr int64_t kMaxPayload = kSlotCapacity - kMessageHeaderSize;          // 150,568,576

static_assert(kMaxPayload == 150568576);

} // namespace Kesto::VRPC
