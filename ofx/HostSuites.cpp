/*
 * Keeps the host record and turns it into suite pointers that the rest of the plug-in reads
 * through small accessors. The record has to be stored first; the fetch then runs once under a
 * mutex and publishes each pointer through an atomic, so the accessors take no lock. An accessor
 * yields null until the fetch has run, or when the host did not supply that suite.
 */
#include "ofx/HostSuites.h"

#include <atomic>
#include <mutex>

namespace Kesto::OFX {

namespace {

std::mutex fetchMutex;
OfxHost* hostRecord = nullptr;
bool suitesFetched = false;

// Written once under fetchMutex, then read by host threads without it.
std::atomic<const OfxImageEffectSuiteV1*> effectSuitePtr{nullptr};
std::atomic<const OfxPropertySuiteV1*> propertySuitePtr{nullptr};
std::atomic<const OfxParameterSuiteV1*> parameterSuitePtr{nullptr};
std::atomic<const OfxMessageSuiteV1*> messageSuitePtr{nullptr};
// Fetched for completeness; the plug-in never calls into them.
std::atomic<const void*> memorySuitePtr{nullptr};
std::atomic<const void*> multiThreadSuitePtr{nullptr};
std::atomic<const void*> interactSuitePtr{nullptr};

// Expects fetchMutex to be held, because it reads hostRecord. Asks for version 1 of the suite.
const void* fetch(const char* name)
{
    if (!hostRecord || !hostRecord->fetchSuite)
        return nullptr;
    return hostRecord->fetchSuite(hostRecord->host, name, 1);
}

} // namespace

void setHostRecord(OfxHost* host)
{
    std::lock_guard<std::mutex> lock(fetchMutex);
    hostRecord = host;
}

bool fetchSuites()
{
    std::lock_guard<std::mutex> lock(fetchMutex);
    if (!hostRecord)
        return false;
    if (!suitesFetched) {
        // Set before the results are known, so a suite the host refused is not asked for again;
        // later calls only look at the same pointers.
        suitesFetched = true;
        effectSuitePtr = static_cast<const OfxImageEffectSuiteV1*>(fetch(kOfxImageEffectSuite));
        propertySuitePtr = static_cast<const OfxPropertySuiteV1*>(fetch(kOfxPropertySuite));
        parameterSuitePtr = static_cast<const OfxParameterSuiteV1*>(fetch(kOfxParameterSuite));
        messageSuitePtr = static_cast<const OfxMessageSuiteV1*>(fetch(kOfxMessageSuite));
        memorySuitePtr = fetch(kOfxMemorySuite);
        multiThreadSuitePtr = fetch(kOfxMultiThreadSuite);
        interactSuitePtr = fetch(kOfxInteractSuite);
    }
    // The memory, multi-thread and interact suites do not count: without them the result can still
    // be true.
    return effectSuitePtr.load() && propertySuitePtr.load() && parameterSuitePtr.load()
        && messageSuitePtr.load();
}

const OfxImageEffectSuiteV1* imageEffectSuite()
{
    return effectSuitePtr.load();
}

const OfxPropertySuiteV1* propertySuite()
{
    return propertySuitePtr.load();
}

const OfxParameterSuiteV1* parameterSuite()
{
    return parameterSuitePtr.load();
}

const OfxMessageSuiteV1* messageSuite()
{
    return messageSuitePtr.load();
}

std::string getStringProperty(OfxPropertySetHandle properties, const char* name, int index)
{
    const OfxPropertySuiteV1* suite = propertySuite();
    if (!suite)
        return {};
    char* value = nullptr;
    if (suite->propGetString(properties, name, index, &value) != kOfxStatOK || !value)
        return {};
    // The host owns the text and may reuse it after the next call: copy it now.
    return value;
}

void reset_host_for_testing()
{
    std::lock_guard<std::mutex> lock(fetchMutex);
    hostRecord = nullptr;
    // Without this the next fetchSuites() would skip the fetch and find only the null pointers set
    // below.
    suitesFetched = false;
    effectSuitePtr = nullptr;
    propertySuitePtr = nullptr;
    parameterSuitePtr = nullptr;
    messageSuitePtr = nullptr;
    memorySuitePtr = nullptr;
    multiThreadSuitePtr = nullptr;
    interactSuitePtr = nullptr;
}

} // namespace Kesto::OFX
