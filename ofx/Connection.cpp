#include "ofx/Connection.h"

#include "ofx/Actions.h"

#include "ofx/PluginState.h"

#include "VRPC/Broker.h"
#include "VRPC/Linux/ChildProcess.h"
#include "VRPC/Linux/Process.h"
#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/Thunk.h"

#include <utility>

namespace Kesto::OFX {

namespace {

std::atomic<int> handshakeSeconds{30};

// Set from just before M2S_Quit until the broker is gone: the server's S2M_Exiting that
// may arrive meanwhile is the expected answer, not a stray message.
std::atomic<bool> tearingDown{false};

// A wait on the server ends once it has gone. Without a handle on it (it reported
// another pid than the one started) there is nothing to watch but the mailbox pid.
bool childStillRunning()
{
    return VRPC::childPID() == 0 || VRPC::childIsRunning();
}

} // namespace

OfxStatus initConnection()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex);
    const bool startedOver = std::exchange(connection.startedOver, false);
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
        VRPC::forget_shared_name();
        // Definitions that never came are asked for again over the new connection.
        std::lock_guard<std::mutex> fetch(fetchLock);
        if (definitionsText.empty())
            fetched = false;
    }
    // Nothing is set up now. A clean-up object left from a connection torn down since would
    // tear the new one down when it is replaced below.
    cleanUpHolder.reset();

    const std::string base = VRPC::sharedName();
    // The old broker goes first: its destruction removes the mailbox files of its base
    // path and marks the process shut down, which must not hit the new one.
    brokerHolder.take().reset();
    auto broker = std::make_shared<VRPC::Broker>(base, VRPC::Master, &onUnexpectedMessage);
    broker->base()->set_peer_check(&childStillRunning);
    brokerHolder.set(broker);
    arm_unload_teardown();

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
        tearingDown = true;
        try {
            broker->send_message_async(VRPC::M2S_Quit, 0, nullptr, 0);
        } catch (const std::exception& e) {
            VRPC::thunkError("doneConnection(): %s\n", e.what());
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

void reset_plugin_state_for_testing()
{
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
    return kOfxStatOK;
}

void note_host_started_over() noexcept
{
    try {
        std::lock_guard<std::recursive_mutex> lock(connectionMutex);
        connection.startedOver = true;
    } catch (...) {
        // A lock that cannot be taken: the next load keeps the connection's state as it is.
    }
}

} // namespace Kesto::OFX
