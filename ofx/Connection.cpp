#include "ofx/Connection.h"

#include "ofx/Actions.h"

#include "ofx/PluginState.h"
#include "ofx/TestHook.h"

#include "VRPC/Broker.h"
#include "VRPC/Linux/ChildProcess.h"
#include "VRPC/Linux/Process.h"
#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/Pump.h"
#include "VRPC/Thunk.h"

#include <chrono>
#include <utility>

namespace Kesto::OFX {

namespace {

std::atomic<int> handshakeSeconds{30};

// How long a new connection waits for the broker of the one before it to be destroyed. A
// request still inside the old broker is woken when it stops and lets go of it at once, so
// this bound only cuts short a host thread that hangs with it.
std::atomic<int> oldConnectionWaitMs{10000};

TestHook requestDone;

// Set from just before M2S_Quit until the broker is gone: the server's S2M_Exiting that
// may arrive meanwhile is the expected answer, not a stray message.
std::atomic<bool> tearingDown{false};

// A wait on the server ends once it has gone. Without a handle on it (it reported
// another pid than the one started) there is nothing to watch but the mailbox pid.
bool childStillRunning()
{
    return VRPC::childPID() == 0 || VRPC::childIsRunning();
}

// Only a server we hold a handle on can be known to have ended.
bool serverKnownGone()
{
    return VRPC::childPID() != 0 && !VRPC::childIsRunning();
}

} // namespace

OfxStatus initConnection()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex);
    const bool startedOver = connection.startedOver.exchange(false);
    if (connection.tried) {
        // Within one load a failure stands: the host asks again and again, and a server that
        // would not start or has died is not started anew behind its back. Once the host has
        // unloaded the plug-in or opened its module again (after a failed load it sends no
        // unload), the next load gets a fresh attempt, as it would if the module had really
        // been unmapped in between: another handle on it, or an eraser's pin, keeps it and
        // this state mapped. A connection that still works is kept.
        const bool working =
            connection.connected && childStillRunning() && !VRPC::processShutdown.load();
        if (!startedOver || working)
            return connection.connected ? kOfxStatOK : kOfxStatFailed;
        VRPC::thunkTrace("initConnection(): loaded again after a failed connection, trying anew\n");
        doneConnection();
    }
    // Nothing is set up now. A clean-up object left from a connection torn down since would
    // tear the new one down when it is replaced below.
    cleanUpHolder.reset();

    // The old broker goes first: its destruction removes the mailbox files of its base path
    // and marks the process shut down, which must not hit the new one. A request that was
    // still waiting in it when it stopped holds it until that request returns.
    brokerHolder.take().reset();
    const int waitMs = oldConnectionWaitMs.load();
    if (brokerHolder.alive() > 0)
        VRPC::thunkTrace("initConnection(): waiting for the previous connection to end\n");
    if (!brokerHolder.wait_until_all_gone(std::chrono::milliseconds(waitMs))) {
        VRPC::thunkError("initConnection(): the previous connection has not ended within %d ms\n", waitMs);
        connection.tried = true;
        connection.connected = false;
        return kOfxStatFailed;
    }
    if (startedOver) {
        // Definitions that never came are asked for again over the new connection. Only
        // now: a fetch still waiting in the old broker holds the fetch lock until it lets go.
        std::lock_guard<std::mutex> fetch(fetchLock);
        if (definitionsText.empty())
            fetched = false;
    }
    // Each connection gets a base path of its own, clear of files that an earlier one could
    // not remove and of the erasers still retrying them.
    if (brokerHolder.made_any())
        VRPC::forget_shared_name();
    const std::string base = VRPC::sharedName();
    std::shared_ptr<VRPC::Broker> broker = brokerHolder.make(base, &onUnexpectedMessage);
    broker->base()->set_peer_check(&childStillRunning);
    arm_unload_teardown();
    // The server about to start is this attempt's own, whatever an earlier one left behind.
    connection.childDone = false;

    VRPC::thunkTrace("initConnection(): childIsRunning() == false\n");
    if (!VRPC::initChild()) {
        VRPC::thunkTrace("initConnection(): initChild() failed\n");
        connection.tried = true;
        connection.connected = false;
        return kOfxStatFailed;
    }
    VRPC::thunkTrace("initConnection(): initChild() - OK\n");
    VRPC::thunkTrace("child pid after launch = %d\n", int(VRPC::childPID()));

    const VRPC::Payload handshake = VRPC::make_handshake(int32_t(VRPC::selfPID()));
    VRPC::Message reply;
    broker->send_message_sync(VRPC::M2S_Handshake, 0, handshake.data(), int32_t(handshake.size()), reply,
                              handshakeSeconds.load());
    broker.reset();

    if (reply.type != VRPC::S2M_Started) {
        VRPC::thunkErrorToUser("Handshake failed");
        connection.childDone = false;
        connection.tried = true;
        doneConnection();
        connection.tried = true;
        connection.connected = false;
        return kOfxStatFailed;
    }
    const uint64_t pid = VRPC::read_started(reply.extra.data(), reply.extra.size());
    if (pid != 0)
        VRPC::setChildPID(pid_t(pid));
    VRPC::thunkTrace("child pid after handshake = %d (%d)\n", int(VRPC::childPID()), int(pid));
    connection.tried = true;
    connection.childDone = false;
    connection.connected = true;
    cleanUpHolder = std::make_unique<ConnectionCleanUp>();
    return kOfxStatOK;
}

void doneConnection()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex);
    if (!connection.tried)
        return;
    connection.connected = false;
    if (std::shared_ptr<VRPC::Broker> broker = brokerHolder.take()) {
        if (serverKnownGone()) {
            // Nobody reads the quit any more, and a server that died inside a request keeps
            // the slot that the quit would wait for.
            VRPC::thunkTrace("doneConnection(): the server is gone, no M2S_Quit\n");
        } else {
            tearingDown = true;
            try {
                broker->send_message_async(VRPC::M2S_Quit, 0, nullptr, 0);
            } catch (const std::exception& e) {
                VRPC::thunkError("doneConnection(): %s\n", e.what());
            }
        }
        // Stopping wakes every request still waiting in it; whoever holds the last
        // reference then destroys it.
        broker->stop();
        broker.reset();
        tearingDown = false;
    }
    if (!connection.childDone) {
        VRPC::doneChild();
        connection.childDone = true;
    }
    connection.tried = false;
    connection.connected = false;
}

void onUnexpectedMessage(VRPC::Message& message)
{
    if (message.type == VRPC::S2M_Exiting && tearingDown) {
        VRPC::thunkTrace("onUnexpectedMessage(): S2M_Exiting while tearing down\n");
        return;
    }
    VRPC::thunkErrorToUser("Unexpected message from slave, id: %d", int(message.type));
}

bool isConnected()
{
    return connection.connected.load();
}

void request(int32_t type, const void* extra, int64_t size, VRPC::Message& reply, int seconds)
{
    std::shared_ptr<VRPC::Broker> broker = isConnected() ? brokerHolder.get() : nullptr;
    if (!broker) {
        reply = VRPC::Message{};
        return;
    }
    // The broker refuses a payload beyond its slot by name; the cast keeps that check.
    const int32_t length = size > INT32_MAX ? INT32_MAX : int32_t(size);
    broker->send_message_sync(type, 0, extra, length, reply, seconds);
    requestDone.run();
}

const std::string& fetchDefinitions()
{
    std::lock_guard<std::mutex> lock(fetchLock);
    if (!fetched) {
        const VRPC::Payload setup = VRPC::make_params_setup();
        VRPC::Message reply;
        try {
            request(VRPC::M2S_ParamsSetup, setup.data(), int64_t(setup.size()), reply, 0);
        } catch (...) {
            fetched = true;
            throw;
        }
        if (reply.type == VRPC::S2M_ParamStr)
            definitionsText = std::string(VRPC::read_text_payload(reply.extra.data(), reply.extra.size()));
        else
            VRPC::thunkError("Reply on M2S_ParamsSetup: %d, expected S2M_ParamStr (%d)\n", int(reply.type),
                             int(VRPC::S2M_ParamStr));
        fetched = true;
    }
    return definitionsText;
}

void set_handshake_seconds_for_testing(int seconds)
{
    handshakeSeconds = seconds;
}

void set_request_done_hook_for_testing(std::function<void()> hook)
{
    requestDone.set(std::move(hook));
}

void set_old_connection_wait_for_testing(int milliseconds)
{
    oldConnectionWaitMs = milliseconds > 0 ? milliseconds : 10000;
}

void reset_plugin_state_for_testing()
{
    set_request_done_hook_for_testing(nullptr);
    set_old_connection_wait_for_testing(0);
    doneConnection();
    std::lock_guard<std::recursive_mutex> lock(connectionMutex);
    brokerHolder.take().reset();
    cleanUpHolder.reset();
    connection.tried = false;
    connection.connected = false;
    connection.childDone = false;
    connection.startedOver = false;
    {
        std::lock_guard<std::mutex> definitions(definitionsLock);
        std::lock_guard<std::mutex> fetch(fetchLock);
        fetched = false;
        definitionsText.clear();
        params_def.clear();
    }
    inBlock = false;
    changedIds.clear();
}

} // namespace Kesto::OFX

namespace Kesto::OFX {

OfxStatus load_action()
{
    return initConnection();
}

OfxStatus unload_action()
{
    // The connection stays up until the module goes; a later load action decides whether
    // a failed one gets another attempt.
    note_host_started_over();
    // A module pinned for an eraser stays mapped when the host closes it, and so runs its
    // static teardown only when the host process ends: until then the server would go on
    // running for nobody. Such a module tears the connection down here.
    if (VRPC::Pump::module_pinned()) {
        VRPC::thunkTrace("unload_action(): the module stays loaded, tearing the connection down\n");
        doneConnection();
    }
    return kOfxStatOK;
}

void note_host_started_over() noexcept
{
    connection.startedOver = true;
}

} // namespace Kesto::OFX
