#pragma once

// The plug-in's static objects. They all live in PluginState.cpp, so that they are made
// in one known order and destroyed in the reverse one: the changed-id list, the
// definitions, the definitions text, the clean-up holder, the connection mutex and last
// the broker holder. The teardown itself runs before all of them (arm_unload_teardown).

#include "ofx/HostParams.h"

#include "VRPC/Broker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kesto::OFX {

// Owns the master broker. Readers take a counted reference, so a broker being torn
// down stays valid for a request still inside it, and is destroyed by whoever lets go of
// it last. The holder counts the brokers it made until they are destroyed: a broker's
// destruction marks the whole process shut down, so a new one must not be made while an
// old one is still on its way out.
class BrokerHolder {
public:
    ~BrokerHolder();
    // Makes a master broker, holds it in place of any held before, and returns it.
    std::shared_ptr<VRPC::Broker> make(const std::string& basename, VRPC::MessageHandler handler);
    std::shared_ptr<VRPC::Broker> get() const;
    std::shared_ptr<VRPC::Broker> take();
    // Waits until every broker made here has been destroyed; false when `bound` passed first.
    bool wait_until_all_gone(std::chrono::milliseconds bound);
    // Brokers made here and not yet destroyed.
    int alive() const;
    // Whether this holder has ever made a broker.
    bool made_any() const;

private:
    void set(std::shared_ptr<VRPC::Broker> broker);
    void destroyed(VRPC::Broker* broker);

    mutable std::mutex mutex_;
    std::shared_ptr<VRPC::Broker> broker_;

    mutable std::mutex lifeMutex_;
    std::condition_variable allGone_;
    int alive_ = 0;
    bool madeAny_ = false;
};

struct ConnectionFlags {
    bool tried = false; // a set-up was attempted and not torn down since
    std::atomic<bool> connected{false};
    bool childDone = false; // the server of this connection was dealt with
    // Since the last load action the host has unloaded the plug-in or opened its module
    // anew. Atomic, so that marking it never waits for a load that holds the connection.
    std::atomic<bool> startedOver{false};
};

// Its destruction, with the bundle's static objects, tears the connection down.
struct ConnectionCleanUp {
    ~ConnectionCleanUp();
};

// Makes sure the connection is torn down when the bundle's static objects go, while the
// VRPC library it uses is still whole. Call once a broker exists.
void arm_unload_teardown();

extern BrokerHolder brokerHolder;
extern std::recursive_mutex connectionMutex;
extern ConnectionFlags connection; // tried and childDone under connectionMutex
extern std::unique_ptr<ConnectionCleanUp> cleanUpHolder;

// Held while the definitions are fetched and read, and while the fetch runs.
extern std::mutex definitionsLock;
extern std::mutex fetchLock;
extern std::string definitionsText; // under fetchLock
extern bool fetched;                // under fetchLock; never reset

// Instance changes: the host sends them from one thread at a time.
extern bool inBlock;
extern std::vector<int> changedIds;

} // namespace Kesto::OFX
