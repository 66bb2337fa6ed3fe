#pragma once

// The plug-in's one connection to its render server: the master broker, the server
// process and the handshake, and the one-time fetch of the parameter definitions.

#include "ofx/OfxApi.h"

#include "VRPC/Message.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Kesto::OFX {

// The load action: connects once per process; 0 when connected, 1 when it failed.
OfxStatus initConnection();
// Tears the connection down; safe when nothing is set up.
void doneConnection();
// The host has unloaded the plug-in, or opened its module again: the next load action
// gives a connection that failed, or whose server has died, a fresh attempt. Never waits.
void note_host_started_over() noexcept;
// The master broker's handler of messages that answer nothing.
void onUnexpectedMessage(VRPC::Message& message);

// Whether the handshake succeeded and the connection was not torn down since.
bool isConnected();

// Sends a request through the connection and waits for its reply (seconds 0: no limit).
// Without a connection the reply is empty (type 0) at once: nobody would ever answer.
void request(int32_t type, const void* extra, int64_t size, VRPC::Message& reply, int seconds);

// Makes sure the definitions were asked for, once per process; the caller holds the
// definitions lock. The text is empty when they never arrived.
const std::string& fetchDefinitions();

// Test seams: only tests call these.

// The handshake's limit in seconds; tests shorten it.
void set_handshake_seconds_for_testing(int seconds);
// Runs on a request's thread once its reply is in, before it lets go of the connection;
// nullptr removes it.
void set_request_done_hook_for_testing(std::function<void()> hook);
// How long a load waits for the previous connection's broker to go; 0 restores the default.
void set_old_connection_wait_for_testing(int milliseconds);
// Tears down and forgets everything fetched, as a fresh process would start.
void reset_plugin_state_for_testing();

} // namespace Kesto::OFX
