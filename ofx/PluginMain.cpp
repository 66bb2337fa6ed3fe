#include "ofx/Actions.h"
#include "ofx/Connection.h"
#include "ofx/HostSuites.h"
#include "ofx/PluginIdentity.h"
#include "ofx/TestHook.h"

#include "VRPC/Linux/BundleLocator.h"
#include "VRPC/Thunk.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>

#define VYRO_OFX_EXPORT extern "C" __attribute__((visibility("default")))

VYRO_OFX_EXPORT int OfxGetNumberOfPlugins(void);
VYRO_OFX_EXPORT OfxPlugin* OfxGetPlugin(int nth);

namespace Kesto::OFX {

namespace {

const std::string& identifier()
{
    static const std::string id = pluginIdentifier();
    return id;
}

OfxPlugin pluginRecord = {
    kOfxImageEffectPluginApi, 1, nullptr, kPluginVersionMajor, kPluginVersionMinor, &setHost, &entryPoint,
};

TestHook actionFault;

// What the product header of user errors shows: this bundle's executable and version,
// or nothing when the plug-in was loaded from outside a bundle.
std::optional<VRPC::BundleInfo> ownBundleInfo()
{
    if (VRPC::self_bundle_root().empty())
        return std::nullopt;
    VRPC::BundleInfo info;
    info.hasInfo = true;
    info.values["CFBundleExecutable"] = std::string(kBundleExecutable);
    info.values["CFBundleVersion"] = std::string(kBundleVersion);
    return info;
}

// Runs when the host loads the shared object: where it was loaded from is read now,
// before the host can change its current directory, and the VRPC library is told the
// bundle identifier that its traces name.
struct LoadTimeSetup {
    LoadTimeSetup()
    {
        VRPC::locate_self_module(reinterpret_cast<const void*>(&OfxGetPlugin));
        VRPC::set_self_bundle_identifier(bundleIdentifier());
        pluginRecord.pluginIdentifier = identifier().c_str();
    }
};
const LoadTimeSetup loadTimeSetup;

OfxStatus dispatch(const char* action, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    actionFault.run();
    if (std::strcmp(action, kOfxActionLoad) == 0)
        return load_action();
    if (std::strcmp(action, kOfxActionUnload) == 0)
        return unload_action();
    if (std::strcmp(action, kOfxActionDescribe) == 0)
        return describe(effect);
    if (std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0)
        return describe_in_context(effect, inArgs);
    if (std::strcmp(action, kOfxActionCreateInstance) == 0)
        return create_instance(effect);
    if (std::strcmp(action, kOfxActionDestroyInstance) == 0)
        return kOfxStatOK;
    if (std::strcmp(action, kOfxActionBeginInstanceChanged) == 0)
        return begin_instance_changed(effect, inArgs);
    if (std::strcmp(action, kOfxActionInstanceChanged) == 0)
        return instance_changed(effect, inArgs);
    if (std::strcmp(action, kOfxActionEndInstanceChanged) == 0)
        return end_instance_changed(effect, inArgs);
    if (std::strcmp(action, kOfxImageEffectActionRender) == 0)
        return render(effect, inArgs);
    VRPC::thunkTrace("ignored action = %s\n", action);
    return kOfxStatReplyDefault;
}

} // namespace

void setHost(OfxHost* host)
{
    setHostRecord(host);
    fetchSuites();
}

OfxStatus exceptionToStatus()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        VRPC::thunkError("Out Of Memory error\n");
        return kOfxStatErrMemory;
    } catch (const std::exception& e) {
        VRPC::thunkError("Exception caught: %s\n", e.what());
        return kOfxStatErrUnknown;
    } catch (int code) {
        VRPC::thunkError("Exception caught errcode = %d\n", code);
        // A thrown 0 is a failure all the same; it must not reach the host as success.
        return code == kOfxStatOK ? kOfxStatErrUnknown : code;
    } catch (...) {
        VRPC::thunkError("Unknown exception caught\n");
        return kOfxStatErrUnknown;
    }
}

OfxStatus entryPoint(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                     OfxPropertySetHandle /*outArgs*/)
{
    const char* shown = action ? action : "(null)";
    VRPC::thunkTrace("entryPoint(), action = %s\n", shown);
    if (!action) {
        VRPC::thunkTrace("ignored action = %s\n", shown);
        return kOfxStatReplyDefault;
    }
    try {
        auto effect = reinterpret_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
        return dispatch(action, effect, inArgs);
    } catch (...) {
        return exceptionToStatus();
    }
}

void set_action_fault_for_testing(std::function<void()> fault)
{
    actionFault.set(std::move(fault));
}

} // namespace Kesto::OFX

namespace {

// Whichever export the host calls first sets the module up: a host that read the plug-in
// from its cache calls only OfxGetPlugin.
void setUpModule()
{
    Kesto::VRPC::thunkRole = 'M';
    static std::once_flag registered;
    std::call_once(registered, [] { Kesto::VRPC::setBundleLocator(&Kesto::OFX::ownBundleInfo); });
}

} // namespace

VYRO_OFX_EXPORT int OfxGetNumberOfPlugins(void)
{
    setUpModule();
    // A host asks this first after opening the module, also when the module was never
    // unmapped since it last used it.
    Kesto::OFX::note_host_started_over();
    return 1;
}

VYRO_OFX_EXPORT OfxPlugin* OfxGetPlugin(int nth)
{
    setUpModule();
    return nth == 0 ? &Kesto::OFX::pluginRecord : nullptr;
}
