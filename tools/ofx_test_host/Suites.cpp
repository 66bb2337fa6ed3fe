/*
 * Builds the C function tables that a plug-in calls back through, and hands them out by name. Each
 * table entry checks its handles, turns the opaque handle back into the host object behind it,
 * calls that object and answers with an OFX status. A plug-in reaches the tables through
 * host_suite, which serves static constants, so one set of tables is shared by all hosts. The host
 * a call belongs to is therefore found from the handle itself, or from current_host for a message
 * that carries none. Functions the host does not implement answer kOfxStatErrUnsupported instead
 * of being left null, so a plug-in can still fetch the suite and call them.
 */
#include "tools/ofx_test_host/Suites.h"

#include "tools/ofx_test_host/TestHost.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Kesto::OFXTest {

namespace {

// Turns the opaque handle back into the host's own object. Callers test the handle for null first,
// while the property name and index are passed on unchecked.
PropertySet* props(OfxPropertySetHandle h)
{
    return PropertySet::from(h);
}

// ---- property suite ----

OfxStatus propSetPointer(OfxPropertySetHandle h, const char* n, int i, void* v)
{
    return h ? props(h)->setPointer(n, i, v) : kOfxStatErrBadHandle;
}
OfxStatus propSetString(OfxPropertySetHandle h, const char* n, int i, const char* v)
{
    return h ? props(h)->setString(n, i, v) : kOfxStatErrBadHandle;
}
OfxStatus propSetDouble(OfxPropertySetHandle h, const char* n, int i, double v)
{
    return h ? props(h)->setDouble(n, i, v) : kOfxStatErrBadHandle;
}
OfxStatus propSetInt(OfxPropertySetHandle h, const char* n, int i, int v)
{
    return h ? props(h)->setInt(n, i, v) : kOfxStatErrBadHandle;
}

// The N forms write or read indices 0 to count - 1 and stop at the first failure.
template <typename F>
OfxStatus forEachIndex(int count, F f)
{
    // A count of zero or less touches nothing and answers kOfxStatOK. There is no rollback: with a
    // count of 3 and a failure at index 1, index 0 keeps its new value and index 2 is never tried.
    for (int i = 0; i < count; ++i) {
        const OfxStatus s = f(i);
        if (s != kOfxStatOK)
            return s;
    }
    return kOfxStatOK;
}

// The null test comes before the loop, so a null handle is reported even when the count is 0. The
// lambda captures by reference, which holds because forEachIndex calls it before returning.
OfxStatus propSetPointerN(OfxPropertySetHandle h, const char* n, int c, void* const* v)
{
    return h ? forEachIndex(c, [&](int i) { return props(h)->setPointer(n, i, v[i]); }) : kOfxStatErrBadHandle;
}
OfxStatus propSetStringN(OfxPropertySetHandle h, const char* n, int c, const char* const* v)
{
    return h ? forEachIndex(c, [&](int i) { return props(h)->setString(n, i, v[i]); }) : kOfxStatErrBadHandle;
}
OfxStatus propSetDoubleN(OfxPropertySetHandle h, const char* n, int c, const double* v)
{
    return h ? forEachIndex(c, [&](int i) { return props(h)->setDouble(n, i, v[i]); }) : kOfxStatErrBadHandle;
}
OfxStatus propSetIntN(OfxPropertySetHandle h, const char* n, int c, const int* v)
{
    return h ? forEachIndex(c, [&](int i) { return props(h)->setInt(n, i, v[i]); }) : kOfxStatErrBadHandle;
}
OfxStatus propGetPointer(OfxPropertySetHandle h, const char* n, int i, void** v)
{
    return h ? props(h)->getPointer(n, i, v) : kOfxStatErrBadHandle;
}
OfxStatus propGetString(OfxPropertySetHandle h, const char* n, int i, char** v)
{
    return h ? props(h)->getString(n, i, v) : kOfxStatErrBadHandle;
}
OfxStatus propGetDouble(OfxPropertySetHandle h, const char* n, int i, double* v)
{
    return h ? props(h)->getDouble(n, i, v) : kOfxStatErrBadHandle;
}
OfxStatus propGetInt(OfxPropertySetHandle h, const char* n, int i, int* v)
{
    return h ? props(h)->getInt(n, i, v) : kOfxStatErrBadHandle;
}
// Each element's address goes to the single-value getter, so on a failure the entries before the
// failing index are already filled in the caller's array.
OfxStatus propGetPointerN(OfxPropertySetHandle h, const char* n, int c, void** v)
{
    return h ? forEachIndex(c, [&](int i) { return props(h)->getPointer(n, i, &v[i]); }) : kOfxStatErrBadHandle;
}
OfxStatus propGetStringN(OfxPropertySetHandle h, const char* n, int c, char** v)
{
    return h ? forEachIndex(c, [&](int i) { return props(h)->getString(n, i, &v[i]); }) : kOfxStatErrBadHandle;
}
OfxStatus propGetDoubleN(OfxPropertySetHandle h, const char* n, int c, double* v)
{
    return h ? forEachIndex(c, [&](int i) { return props(h)->getDouble(n, i, &v[i]); }) : kOfxStatErrBadHandle;
}
OfxStatus propGetIntN(OfxPropertySetHandle h, const char* n, int c, int* v)
{
    return h ? forEachIndex(c, [&](int i) { return props(h)->getInt(n, i, &v[i]); }) : kOfxStatErrBadHandle;
}
OfxStatus propReset(OfxPropertySetHandle h, const char* n)
{
    return h ? props(h)->reset(n) : kOfxStatErrBadHandle;
}
OfxStatus propGetDimension(OfxPropertySetHandle h, const char* n, int* c)
{
    return h ? props(h)->dimension(n, c) : kOfxStatErrBadHandle;
}

// The table is filled by position, so the order here must be the member order of
// OfxPropertySuiteV1. A new function can't simply be added at the end of its group.
const OfxPropertySuiteV1 propertySuite = {
    propSetPointer, propSetString, propSetDouble, propSetInt, propSetPointerN, propSetStringN,
    propSetDoubleN, propSetIntN, propGetPointer, propGetString, propGetDouble, propGetInt,
    propGetPointerN, propGetStringN, propGetDoubleN, propGetIntN, propReset, propGetDimension,
};

// ---- image effect suite ----

OfxStatus getPropertySet(OfxImageEffectHandle e, OfxPropertySetHandle* out)
{
    // A null output pointer gets the same status as a null effect, because this call has nothing
    // to do but fill that pointer.
    if (!e || !out)
        return kOfxStatErrBadHandle;
    *out = Effect::from(e)->props().handle();
    return kOfxStatOK;
}
OfxStatus getParamSet(OfxImageEffectHandle e, OfxParamSetHandle* out)
{
    if (!e || !out)
        return kOfxStatErrBadHandle;
    *out = Effect::from(e)->params().handle();
    return kOfxStatOK;
}
// The property handle is optional here: the clip is defined even when the caller passes null for
// out.
OfxStatus clipDefine(OfxImageEffectHandle e, const char* name, OfxPropertySetHandle* out)
{
    if (!e || !name)
        return kOfxStatErrBadHandle;
    Clip* clip = nullptr;
    const OfxStatus s = Effect::from(e)->defineClip(name, clip);
    // When the name is already taken, defineClip leaves clip null, so it may be read only after
    // kOfxStatOK.
    if (s == kOfxStatOK && out)
        *out = clip->props().handle();
    return s;
}
// Both outputs are optional and filled independently, so a caller can ask for just the clip, just
// its properties, or merely whether the name exists.
OfxStatus clipGetHandle(OfxImageEffectHandle e, const char* name, OfxImageClipHandle* clip,
                        OfxPropertySetHandle* out)
{
    if (!e || !name)
        return kOfxStatErrBadHandle;
    Clip* c = Effect::from(e)->clip(name);
    if (!c)
        return kOfxStatErrUnknown;
    if (clip)
        *clip = c->handle();
    if (out)
        *out = c->props().handle();
    return kOfxStatOK;
}
OfxStatus clipGetPropertySet(OfxImageClipHandle c, OfxPropertySetHandle* out)
{
    if (!c || !out)
        return kOfxStatErrBadHandle;
    *out = Clip::from(c)->props().handle();
    return kOfxStatOK;
}

// Time and region are ignored: each fetch gets the clip's current image with its full bounds,
// whatever frame or rectangle was asked for.
OfxStatus clipGetImage(OfxImageClipHandle c, OfxTime, const OfxRectD*, OfxPropertySetHandle* out)
{
    if (!c || !out)
        return kOfxStatErrBadHandle;
    Clip* clip = Clip::from(c);
    // The clip handle is the only link to the host here, so the host is read from the owner stored
    // with the clip's properties.
    TestHost* host = static_cast<TestHost*>(clip->props().owner());
    return host ? host->fetchImage(clip, out) : kOfxStatErrBadHandle;
}
OfxStatus clipReleaseImage(OfxPropertySetHandle image)
{
    if (!image)
        return kOfxStatErrBadHandle;
    // The owner is looked up in a table instead of being read from the image's property set,
    // because a handle that was already released points at a freed object. A second release thus
    // finds no host and answers kOfxStatErrBadHandle.
    TestHost* host = TestHost::imageOwner(image);
    return host ? host->releaseImage(image) : kOfxStatErrBadHandle;
}
OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle c, OfxTime, OfxRectD* bounds)
{
    if (!c || !bounds)
        return kOfxStatErrBadHandle;
    // The shared pointer keeps the image alive while its bounds are read, even if another thread
    // gives the clip a new image meanwhile.
    const auto image = Clip::from(c)->image();
    if (!image)
        return kOfxStatFailed;
    // The region is simply the image's pixel bounds as doubles: bounds of 0, 0, 4, 3 give 0.0,
    // 0.0, 4.0, 3.0, with no scaling.
    const OfxRectI& b = image->spec().bounds;
    *bounds = OfxRectD{double(b.x1), double(b.y1), double(b.x2), double(b.y2)};
    return kOfxStatOK;
}
// Zero means "carry on", so a render under this host is never asked to stop early.
int abortRender(OfxImageEffectHandle)
{
    return 0;
}
OfxStatus imageMemoryAlloc(OfxImageEffectHandle, size_t, OfxImageMemoryHandle*)
{
    return kOfxStatErrUnsupported;
}
// Fills two slots of the table below, the ones for freeing and for unlocking, since both take just
// the memory handle. As imageMemoryAlloc never produces a handle, there is nothing for either to
// act on.
OfxStatus imageMemoryHandleOnly(OfxImageMemoryHandle)
{
    return kOfxStatErrUnsupported;
}
OfxStatus imageMemoryLock(OfxImageMemoryHandle, void**)
{
    return kOfxStatErrUnsupported;
}

const OfxImageEffectSuiteV1 imageEffectSuite = {
    getPropertySet, getParamSet, clipDefine, clipGetHandle, clipGetPropertySet, clipGetImage,
    clipReleaseImage, clipGetRegionOfDefinition, abortRender, imageMemoryAlloc, imageMemoryHandleOnly,
    imageMemoryLock, imageMemoryHandleOnly,
};

// ---- parameter suite ----

OfxStatus paramDefine(OfxParamSetHandle set, const char* type, const char* name, OfxPropertySetHandle* out)
{
    if (!set || !type || !name)
        return kOfxStatErrBadHandle;
    Param* param = nullptr;
    const OfxStatus s = ParamSet::from(set)->define(type, name, param);
    // On a refused type or a duplicate name param is still null, so the status has to be tested
    // before the pointer is used.
    if (s == kOfxStatOK && out)
        *out = param->props().handle();
    return s;
}
// Works like clipGetHandle: an unknown name answers kOfxStatErrUnknown, and either output may be
// null.
OfxStatus paramGetHandle(OfxParamSetHandle set, const char* name, OfxParamHandle* param, OfxPropertySetHandle* out)
{
    if (!set || !name)
        return kOfxStatErrBadHandle;
    Param* p = ParamSet::from(set)->find(name);
    if (!p)
        return kOfxStatErrUnknown;
    if (param)
        *param = p->handle();
    if (out)
        *out = p->props().handle();
    return kOfxStatOK;
}
OfxStatus paramSetGetPropertySet(OfxParamSetHandle set, OfxPropertySetHandle* out)
{
    if (!set || !out)
        return kOfxStatErrBadHandle;
    *out = ParamSet::from(set)->props().handle();
    return kOfxStatOK;
}
OfxStatus paramGetPropertySet(OfxParamHandle param, OfxPropertySetHandle* out)
{
    if (!param || !out)
        return kOfxStatErrBadHandle;
    *out = Param::from(param)->props().handle();
    return kOfxStatOK;
}

// Passes the value v out through the pointers that follow, by the parameter's type.
OfxStatus readValue(Param* p, const std::vector<double>& v, va_list args)
{
    // The variadic list carries no type information, so the parameter's type alone decides which
    // pointers are taken from it. Push buttons and groups hold no value and end in the unsupported
    // branch with nothing read.
    const std::string& type = p->type();
    if (type == kOfxParamTypeDouble) {
        *va_arg(args, double*) = v.at(0);
    } else if (type == kOfxParamTypeBoolean || type == kOfxParamTypeChoice) {
        *va_arg(args, int*) = static_cast<int>(v.at(0));
    } else if (type == kOfxParamTypeRGB) {
        // A colour goes out through three separate double pointers, not through one pointer to an
        // array.
        for (int i = 0; i < 3; ++i)
            *va_arg(args, double*) = v.at(i);
    } else {
        return kOfxStatErrUnsupported;
    }
    return kOfxStatOK;
}

// Takes the value from the arguments that follow, by the parameter's type, and records it.
OfxStatus writeValue(Param* p, bool atTime, double time, va_list args)
{
    // Nothing is stored or recorded until the type and the value have been accepted, so a refused
    // call leaves the parameter and the event list as they were.
    const std::string& type = p->type();
    std::vector<double> v;
    if (type == kOfxParamTypeDouble) {
        v.push_back(va_arg(args, double));
    } else if (type == kOfxParamTypeBoolean) {
        // Any nonzero integer is stored as 1.0, so a plug-in that writes 7 reads back 1.
        v.push_back(va_arg(args, int) != 0 ? 1.0 : 0.0);
    } else if (type == kOfxParamTypeChoice) {
        const int choice = va_arg(args, int);
        // With three options the accepted values are 0 to 2. A choice without options refuses
        // every value.
        if (choice < 0 || choice >= p->choiceCount())
            return kOfxStatErrValue;
        v.push_back(choice);
    } else if (type == kOfxParamTypeRGB) {
        for (int i = 0; i < 3; ++i)
            v.push_back(va_arg(args, double));
    } else {
        return kOfxStatErrUnsupported;
    }
    // The key is stored before the event is recorded, so a time that setValueAt refuses never
    // shows up as an event.
    if (!atTime)
        p->setValue(v);
    else if (!p->setValueAt(time, v))
        return kOfxStatErrBadIndex;
    // Recorded after the parameter's own lock has been released, so the parameter's lock and the
    // set's lock are not held together.
    if (ParamSet* owner = p->owner())
        owner->record(ParamEvent{ParamEvent::Set, p->name(), v, atTime, time});
    return kOfxStatOK;
}

OfxStatus paramGetValue(OfxParamHandle h, ...)
{
    if (!h)
        return kOfxStatErrBadHandle;
    // Once readValue has taken arguments from the list, its state here is indeterminate, so va_end
    // is the only thing that may still be done with it.
    va_list args;
    va_start(args, h);
    Param* p = Param::from(h);
    const OfxStatus s = readValue(p, p->value(), args);
    va_end(args);
    return s;
}
// A time that is not finite (which the parameter refuses) answers as a time without a key:
// kOfxStatFailed from paramGetKeyIndex, the standard's only "not found" there, and
// kOfxStatErrBadIndex from the others, which name no status of their own for it.
OfxStatus paramGetValueAtTime(OfxParamHandle h, OfxTime time, ...)
{
    if (!h)
        return kOfxStatErrBadHandle;
    va_list args;
    // va_start must name the last fixed parameter, which is time here but the handle in
    // paramGetValue.
    va_start(args, time);
    Param* p = Param::from(h);
    const std::optional<std::vector<double>> v = p->valueAt(time);
    const OfxStatus s = v ? readValue(p, *v, args) : kOfxStatErrBadIndex;
    va_end(args);
    return s;
}
// Leaves the caller's output pointers untouched, so the values behind them mean nothing after this
// status.
OfxStatus paramGetDerivative(OfxParamHandle, OfxTime, ...)
{
    return kOfxStatErrUnsupported;
}
OfxStatus paramGetIntegral(OfxParamHandle, OfxTime, OfxTime, ...)
{
    return kOfxStatErrUnsupported;
}
OfxStatus paramSetValue(OfxParamHandle h, ...)
{
    if (!h)
        return kOfxStatErrBadHandle;
    va_list args;
    va_start(args, h);
    // The 0.0 only fills the time argument: with atTime false the value is stored without a key,
    // and the event is marked as having no time.
    const OfxStatus s = writeValue(Param::from(h), false, 0.0, args);
    va_end(args);
    return s;
}
OfxStatus paramSetValueAtTime(OfxParamHandle h, OfxTime time, ...)
{
    if (!h)
        return kOfxStatErrBadHandle;
    va_list args;
    va_start(args, time);
    const OfxStatus s = writeValue(Param::from(h), true, time, args);
    va_end(args);
    return s;
}
// Zero keys is a normal answer with kOfxStatOK, not a failure.
OfxStatus paramGetNumKeys(OfxParamHandle h, unsigned int* n)
{
    if (!h || !n)
        return kOfxStatErrBadHandle;
    *n = unsigned(Param::from(h)->keyCount());
    return kOfxStatOK;
}
OfxStatus paramGetKeyTime(OfxParamHandle h, unsigned int nthKey, OfxTime* time)
{
    if (!h || !time)
        return kOfxStatErrBadHandle;
    // The parameter takes a signed index, so larger values are turned away before the cast. An
    // index of 3000000000 would otherwise not fit in an int; it answers kOfxStatErrBadIndex like
    // any other missing key.
    const std::optional<double> keyTime
        = nthKey > unsigned(INT_MAX) ? std::nullopt : Param::from(h)->keyTime(int(nthKey));
    if (!keyTime)
        return kOfxStatErrBadIndex;
    *time = *keyTime;
    return kOfxStatOK;
}
OfxStatus paramGetKeyIndex(OfxParamHandle h, OfxTime time, int direction, int* index)
{
    if (!h || !index)
        return kOfxStatErrBadHandle;
    // The index is written only when a key was found; otherwise the caller's variable keeps its
    // old content.
    const std::optional<int> key = Param::from(h)->keyIndex(time, direction);
    if (!key)
        return kOfxStatFailed;
    *index = *key;
    return kOfxStatOK;
}
OfxStatus paramDeleteKey(OfxParamHandle h, OfxTime time)
{
    if (!h)
        return kOfxStatErrBadHandle;
    // The time must equal a key's time exactly, as there is no tolerance. Deleting a missing key
    // is an error here, while paramDeleteAllKeys succeeds even with no keys.
    return Param::from(h)->deleteKey(time) ? kOfxStatOK : kOfxStatErrBadIndex;
}
OfxStatus paramDeleteAllKeys(OfxParamHandle h)
{
    if (!h)
        return kOfxStatErrBadHandle;
    Param::from(h)->deleteAllKeys();
    return kOfxStatOK;
}
OfxStatus paramCopy(OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*)
{
    return kOfxStatErrUnsupported;
}
OfxStatus paramEditBegin(OfxParamSetHandle set, const char* name)
{
    if (!set)
        return kOfxStatErrBadHandle;
    // A null name is stored as an empty string. Begin, set and end events go into the same list in
    // call order, so a test can check which writes fell inside an edit.
    ParamSet::from(set)->record(ParamEvent{ParamEvent::EditBegin, name ? name : "", {}, false, 0.0});
    return kOfxStatOK;
}
OfxStatus paramEditEnd(OfxParamSetHandle set)
{
    if (!set)
        return kOfxStatErrBadHandle;
    ParamSet::from(set)->record(ParamEvent{ParamEvent::EditEnd, "", {}, false, 0.0});
    return kOfxStatOK;
}

// Filled by position like the other tables, and with more care needed: paramGetValue and
// paramSetValue have the same signature, so swapping them would compile without a complaint.
const OfxParameterSuiteV1 parameterSuite = {
    paramDefine, paramGetHandle, paramSetGetPropertySet, paramGetPropertySet, paramGetValue,
    paramGetValueAtTime, paramGetDerivative, paramGetIntegral, paramSetValue, paramSetValueAtTime,
    paramGetNumKeys, paramGetKeyTime, paramGetKeyIndex, paramDeleteKey, paramDeleteAllKeys, paramCopy,
    paramEditBegin, paramEditEnd,
};

// ---- message suite ----

// The handle is an effect or null; without an effect the message goes to the newest host.
OfxStatus message(void* handle, const char* type, const char* id, const char* format, ...)
{
    // Starts out all zeros, so a null format yields an empty message.
    char text[4096] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        // Longer text is cut to 4095 characters plus the terminator, and the message is still
        // delivered.
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    TestHost* host = handle ? Effect::from(static_cast<OfxImageEffectHandle>(handle))->host() : current_host().load();
    // With no host alive the message is dropped, and the caller still gets kOfxStatOK. The reply
    // is the same for every message type.
    if (host)
        host->addMessage(HostMessage{type ? type : "", id ? id : "", text});
    return kOfxStatOK;
}

const OfxMessageSuiteV1 messageSuite = {message};

// ---- suites the plug-in only fetches: every member answers "unsupported" ----

struct MemorySuite {
    OfxStatus (*memoryAlloc)(void*, size_t, void**);
    OfxStatus (*memoryFree)(void*);
};
// Plug-ins read this through the standard's own struct, so the number and order of the slots is
// what must match, not the names. Handles appear as void* because no entry looks at them.
struct MultiThreadSuite {
    OfxStatus (*multiThread)(void (*)(unsigned, unsigned, void*), unsigned, void*);
    OfxStatus (*multiThreadNumCPUs)(unsigned*);
    OfxStatus (*multiThreadIndex)(unsigned*);
    int (*multiThreadIsSpawnedThread)();
    OfxStatus (*mutexCreate)(void**, int);
    OfxStatus (*mutexDestroy)(void*);
    OfxStatus (*mutexLock)(void*);
    OfxStatus (*mutexUnLock)(void*);
    OfxStatus (*mutexTryLock)(void*);
};
struct InteractSuite {
    OfxStatus (*interactSwapBuffers)(void*);
    OfxStatus (*interactRedraw)(void*);
    OfxStatus (*interactGetPropertySet)(void*, OfxPropertySetHandle*);
};

const MemorySuite memorySuite = {
    [](void*, size_t, void**) { return kOfxStatErrUnsupported; },
    [](void*) { return kOfxStatErrUnsupported; },
};
// The fourth entry returns a plain yes or no instead of a status, so it answers 0: the calling
// thread is not a spawned one.
const MultiThreadSuite multiThreadSuite = {
    [](void (*)(unsigned, unsigned, void*), unsigned, void*) { return kOfxStatErrUnsupported; },
    [](unsigned*) { return kOfxStatErrUnsupported; },
    [](unsigned*) { return kOfxStatErrUnsupported; },
    []() { return 0; },
    [](void**, int) { return kOfxStatErrUnsupported; },
    [](void*) { return kOfxStatErrUnsupported; },
    [](void*) { return kOfxStatErrUnsupported; },
    [](void*) { return kOfxStatErrUnsupported; },
    [](void*) { return kOfxStatErrUnsupported; },
};
const InteractSuite interactSuite = {
    [](void*) { return kOfxStatErrUnsupported; },
    [](void*) { return kOfxStatErrUnsupported; },
    [](void*, OfxPropertySetHandle*) { return kOfxStatErrUnsupported; },
};

} // namespace

// A function-local static is built on first use, so the pointer is ready no matter which source's
// globals are initialised first. It holds null until a host registers itself.
std::atomic<TestHost*>& current_host()
{
    static std::atomic<TestHost*> host{nullptr};
    return host;
}

const void* host_suite(const std::string& name, int version)
{
    // The version test covers all suites at once: asking for version 2 of a suite gets null even
    // though version 1 exists.
    if (version != 1)
        return nullptr;
    // The tables have static storage, so a returned pointer stays valid after the host that served
    // it is gone.
    if (name == kOfxImageEffectSuite)
        return &imageEffectSuite;
    if (name == kOfxPropertySuite)
        return &propertySuite;
    if (name == kOfxParameterSuite)
        return &parameterSuite;
    if (name == kOfxMessageSuite)
        return &messageSuite;
    if (name == kOfxMemorySuite)
        return &memorySuite;
    if (name == kOfxMultiThreadSuite)
        return &multiThreadSuite;
    if (name == kOfxInteractSuite)
        return &interactSuite;
    return nullptr;
}

} // namespace Kesto::OFXTest
