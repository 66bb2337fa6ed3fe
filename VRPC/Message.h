#pragma once

#include <cstdint>
#include <vector>

namespace Kesto::VRPC {

// One VRPC message as the receiver hands it on: the 32-byte slot header and its own copy
// of the payload.
struct Message {
    uint64_t waiter = 0;  // token of the waiting sender this answers; 0 = a request
    uint64_t replyTo = 0; // the sender's own token when it waits for a reply; else 0
    int32_t xlen = 0;     // payload length in bytes
    int32_t type = 0;     // MsgType
    std::vector<uint8_t> extra;
};

} // namespace Kesto::VRPC
