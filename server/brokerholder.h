#pragma once

#include "VRPC/Broker.h"
#include "VRPC/Messages.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace Kesto {

// The render server's one broker, through which every reply is sent. main fills the holder
// while it holds VRPC::brokerMutex across the broker's construction, so a reply to an early
// request waits for the holder instead of being lost. Read and written only under that mutex.
extern std::shared_ptr<VRPC::Broker> slaveBroker;

// A handle to the broker, or null before main has made it and after main has taken it.
// The handle keeps the broker alive, so a reply in progress never meets a destroyed broker.
std::shared_ptr<VRPC::Broker> broker();

// Fills the holder (or empties it with null).
void setBroker(std::shared_ptr<VRPC::Broker> b);

// Empties the holder and hands the broker to the caller. The caller destroys it once it holds
// the last handle, on its own thread (never the receiver thread, whose join would deadlock)
// and never under VRPC::brokerMutex.
std::shared_ptr<VRPC::Broker> takeBroker();

// Waits until `handle` is the only one left; false when the timeout passes first.
bool waitLastHandle(const std::shared_ptr<VRPC::Broker>& handle, std::chrono::milliseconds timeout);

// Sends one reply through the held broker, taking a handle only for the duration of the send.
// With no broker the reply is dropped without a word; no exception leaves this function.
void sendReply(int32_t type, uint64_t replyTo, const VRPC::Payload& bytes = {});

// Test seams: only tests call these.

// Replies go to `sink` instead of the broker while one is installed; an empty function
// restores the broker. Returns the previous sink.
using ReplySink = std::function<void(int32_t type, uint64_t replyTo, const VRPC::Payload& bytes)>;
ReplySink setReplySinkForTesting(ReplySink sink);

} // namespace Kesto
