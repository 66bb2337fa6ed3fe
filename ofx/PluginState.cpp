#include "ofx/PluginState.h"

#include "ofx/Connection.h"

#include "VRPC/Pump.h"
#include "VRPC/Thunk.h"

namespace Kesto::OFX {

BrokerHolder::~BrokerHolder()
{
    // A broker still held here belongs to a connection that never completed; destroying
    // it stops its receiver and removes the mailbox files.
    take().reset();
}

std::shared_ptr<VRPC::Broker> BrokerHolder::make(const std::string& basename, VRPC::MessageHandler handler)
{
    {
        std::lock_guard<std::mutex> lock(lifeMutex_);
        ++alive_;
        madeAny_ = true;
    }
    VRPC::Broker* made = nullptr;
    try {
        made = new VRPC::Broker(basename, VRPC::Master, std::move(handler));
    } catch (...) {
        destroyed(nullptr);
        throw;
    }
    // Should the control block fail to allocate, shared_ptr runs the deleter itself.
    std::shared_ptr<VRPC::Broker> broker(made, [this](VRPC::Broker* b) { destroyed(b); });
    set(broker);
    return broker;
}

void BrokerHolder::destroyed(VRPC::Broker* broker)
{
    delete broker;
    std::lock_guard<std::mutex> lock(lifeMutex_);
    --alive_;
    allGone_.notify_all();
}

bool BrokerHolder::wait_until_all_gone(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(lifeMutex_);
    return allGone_.wait_for(lock, bound, [this] { return alive_ == 0; });
}

int BrokerHolder::alive() const
{
    std::lock_guard<std::mutex> lock(lifeMutex_);
    return alive_;
}

bool BrokerHolder::made_any() const
{
    std::lock_guard<std::mutex> lock(lifeMutex_);
    return madeAny_;
}

std::shared_ptr<VRPC::Broker> BrokerHolder::get() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return broker_;
}

void BrokerHolder::set(std::shared_ptr<VRPC::Broker> broker)
{
    std::shared_ptr<VRPC::Broker> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = std::move(broker_);
        broker_ = std::move(broker);
    }
}

std::shared_ptr<VRPC::Broker> BrokerHolder::take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(broker_);
}

ConnectionCleanUp::~ConnectionCleanUp()
{
    doneConnection();
}

namespace {

// The VRPC library's own static objects (the child process, its lock, the eraser
// teardown) are made after this file's, when the shared object is loaded, and so are
// destroyed before them. The teardown that needs them must run first: this object is
// made at the first load action, after all of them, and is destroyed before all of them.
struct UnloadTeardown {
    ~UnloadTeardown()
    {
        // First, so that the mailbox files removed below get their last try on this
        // thread: an eraser thread started now could outlive the code it runs, which goes
        // with this shared object. Erasers still retrying from earlier are cut short: a
        // file that has vanished would otherwise hold up the host's unload or quit for
        // seconds.
        VRPC::Pump::end_erasers();
        cleanUpHolder.reset();
        // A broker of a connection that never completed.
        brokerHolder.take().reset();
        // One that a host thread still holds is destroyed on that thread, with code and
        // state that go with this shared object.
        if (!brokerHolder.wait_until_all_gone(std::chrono::seconds(10)))
            VRPC::thunkError("Unload: a connection is still in use\n");
    }
};

} // namespace

void arm_unload_teardown()
{
    static UnloadTeardown teardown;
}

// Made in this order, destroyed in the reverse one.
BrokerHolder brokerHolder;
std::recursive_mutex connectionMutex;
ConnectionFlags connection;
std::mutex definitionsLock;
std::mutex fetchLock;
bool fetched = false;
std::unique_ptr<ConnectionCleanUp> cleanUpHolder;
std::string definitionsText;
ParamDefs params_def;
bool inBlock = false;
std::vector<int> changedIds;

} // namespace Kesto::OFX
