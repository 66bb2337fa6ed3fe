/*
 * Declares the binary contract through which host and plug-in call each other: handles, exchanged
 * structs, function tables, and the strings and numbers that name actions, properties and results.
 * Control starts with the OfxPlugin record, whose setHost delivers an OfxHost; its fetchSuite
 * yields the function tables, and mainEntry receives each action by name, with property sets as
 * arguments. Both sides here share these declarations, so a wrong layout would agree with itself
 * in tests and fail only in a real host; the assertions turn such a slip into a build error.
 */
#pragma once

// The C interface between an OpenFX host and an image-effect plug-in, declared by hand
// for this project. Suites are structs of function pointers, so the order of their
// members is the binary interface: the static_asserts at the end pin every slot, and the
// plug-in and the test host both compile against this one header.

#include <cstddef>

extern "C" {

// A plain int, so its size does not hang on an enum's underlying type; the values are the kOfxStat
// constants below.
typedef int OfxStatus;
// A double, so that a time between two frames can be expressed.
typedef double OfxTime;

// Handles point to structs that are declared but not defined here: the plug-in can hold and pass
// them but not look inside. The distinct struct names keep the compiler from accepting one kind of
// handle for another.
typedef struct OfxPropertySetStruct* OfxPropertySetHandle;
typedef struct OfxImageEffectStruct* OfxImageEffectHandle;
typedef struct OfxParamSetStruct* OfxParamSetHandle;
typedef struct OfxParamStruct* OfxParamHandle;
typedef struct OfxImageClipStruct* OfxImageClipHandle;
typedef struct OfxImageMemoryStruct* OfxImageMemoryHandle;

// In doubles because the regions taken by clipGetImage and returned by clipGetRegionOfDefinition
// need not fall on pixel borders.
typedef struct OfxRectD {
    double x1, y1, x2, y2;
} OfxRectD;

// Whole pixels, with x2 and y2 exclusive: x1 = 10 and x2 = 14 cover the four columns 10 to 13, so
// the width is simply x2 - x1.
typedef struct OfxRectI {
    int x1, y1, x2, y2;
} OfxRectI;

// Passed to paramCopy to limit the stretch of time that is copied.
typedef struct OfxRangeD {
    double min, max;
} OfxRangeD;

// What setHost receives. The `host` property set has to be passed back as the first argument of
// fetchSuite. The result is untyped: the caller casts it to the struct that belongs to the name
// and version it asked for.
typedef struct OfxHost {
    OfxPropertySetHandle host;
    const void* (*fetchSuite)(OfxPropertySetHandle host, const char* suiteName, int suiteVersion);
} OfxHost;

// A function type, not a pointer type, which is why OfxPlugin stores an OfxPluginEntryPoint*. The
// handle is untyped because its meaning depends on the action; for the instance-changed actions it
// stands for an effect.
typedef OfxStatus(OfxPluginEntryPoint)(const char* action, const void* handle,
                                        OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs);

// Read by the host through field offsets. With 8-byte pointers, apiVersion takes 4 bytes and 4
// bytes of padding follow, so pluginIdentifier begins at 16; the two version numbers share bytes
// 24 to 31.
typedef struct OfxPlugin {
    const char* pluginApi;
    int apiVersion;
    // Hosts match the effect in a saved project by this text, so changing it breaks that match.
    const char* pluginIdentifier;
    unsigned int pluginVersionMajor;
    unsigned int pluginVersionMinor;
    // The host calls this before it sends any action, so the record is in place when the load
    // action arrives.
    void (*setHost)(OfxHost* host);
    OfxPluginEntryPoint* mainEntry;
} OfxPlugin;

// The plain forms move one value at an index, the N forms the first `count` values at once. The
// function has to match the property's own type, and an output is meaningful only when the status
// is kOfxStatOK.
typedef struct OfxPropertySuiteV1 {
    OfxStatus (*propSetPointer)(OfxPropertySetHandle properties, const char* property, int index, void* value);
    OfxStatus (*propSetString)(OfxPropertySetHandle properties, const char* property, int index, const char* value);
    OfxStatus (*propSetDouble)(OfxPropertySetHandle properties, const char* property, int index, double value);
    OfxStatus (*propSetInt)(OfxPropertySetHandle properties, const char* property, int index, int value);
    OfxStatus (*propSetPointerN)(OfxPropertySetHandle properties, const char* property, int count, void* const* value);
    OfxStatus (*propSetStringN)(OfxPropertySetHandle properties, const char* property, int count, const char* const* value);
    OfxStatus (*propSetDoubleN)(OfxPropertySetHandle properties, const char* property, int count, const double* value);
    OfxStatus (*propSetIntN)(OfxPropertySetHandle properties, const char* property, int count, const int* value);
    OfxStatus (*propGetPointer)(OfxPropertySetHandle properties, const char* property, int index, void** value);
    // The char pointer is not const, yet the text belongs to the host: the caller must neither
    // write to it nor free it.
    OfxStatus (*propGetString)(OfxPropertySetHandle properties, const char* property, int index, char** value);
    OfxStatus (*propGetDouble)(OfxPropertySetHandle properties, const char* property, int index, double* value);
    OfxStatus (*propGetInt)(OfxPropertySetHandle properties, const char* property, int index, int* value);
    OfxStatus (*propGetPointerN)(OfxPropertySetHandle properties, const char* property, int count, void** value);
    OfxStatus (*propGetStringN)(OfxPropertySetHandle properties, const char* property, int count, char** value);
    OfxStatus (*propGetDoubleN)(OfxPropertySetHandle properties, const char* property, int count, double* value);
    OfxStatus (*propGetIntN)(OfxPropertySetHandle properties, const char* property, int count, int* value);
    OfxStatus (*propReset)(OfxPropertySetHandle properties, const char* property);
    // Tells how many values the property holds, and so the bound for `index` and `count` in the
    // calls above.
    OfxStatus (*propGetDimension)(OfxPropertySetHandle properties, const char* property, int* count);
} OfxPropertySuiteV1;

// Several members work in pairs: clipGetImage with clipReleaseImage, imageMemoryAlloc with
// imageMemoryFree, imageMemoryLock with imageMemoryUnlock. Each resource obtained has to be given
// back through its partner.
typedef struct OfxImageEffectSuiteV1 {
    OfxStatus (*getPropertySet)(OfxImageEffectHandle imageEffect, OfxPropertySetHandle* propHandle);
    OfxStatus (*getParamSet)(OfxImageEffectHandle imageEffect, OfxParamSetHandle* paramSet);
    OfxStatus (*clipDefine)(OfxImageEffectHandle imageEffect, const char* name, OfxPropertySetHandle* propertySet);
    OfxStatus (*clipGetHandle)(OfxImageEffectHandle imageEffect, const char* name, OfxImageClipHandle* clip,
                               OfxPropertySetHandle* propertySet);
    OfxStatus (*clipGetPropertySet)(OfxImageClipHandle clip, OfxPropertySetHandle* propHandle);
    // region may be NULL for the clip's whole region of definition.
    OfxStatus (*clipGetImage)(OfxImageClipHandle clip, OfxTime time, const OfxRectD* region,
                              OfxPropertySetHandle* imageHandle);
    // Takes the property set that clipGetImage returned, not the clip. An image is itself a
    // property set, from which the pixel pointer, bounds and row bytes are read, so none of these
    // may be used after the release.
    OfxStatus (*clipReleaseImage)(OfxPropertySetHandle imageHandle);
    OfxStatus (*clipGetRegionOfDefinition)(OfxImageClipHandle clip, OfxTime time, OfxRectD* bounds);
    // Returns a flag instead of a status: non-zero means that the host wants the current render to
    // stop. Comparing it with kOfxStatOK would only seem natural.
    int (*abort)(OfxImageEffectHandle imageEffect);
    OfxStatus (*imageMemoryAlloc)(OfxImageEffectHandle instanceHandle, size_t nBytes,
                                  OfxImageMemoryHandle* memoryHandle);
    OfxStatus (*imageMemoryFree)(OfxImageMemoryHandle memoryHandle);
    // The returned address holds only until the matching unlock; fetch it again after each new
    // lock.
    OfxStatus (*imageMemoryLock)(OfxImageMemoryHandle memoryHandle, void** returnedPtr);
    OfxStatus (*imageMemoryUnlock)(OfxImageMemoryHandle memoryHandle);
} OfxImageEffectSuiteV1;

// The variadic members read their trailing arguments by the parameter's type: a double
// parameter takes double* (get) or double (set), boolean and choice int* or int, RGB three
// double* or three double. Always pass variables of exactly that type.
typedef struct OfxParameterSuiteV1 {
    // Used while describing. paramType is one of the kOfxParamType strings, and `name` is the key
    // by which paramGetHandle finds the parameter later.
    OfxStatus (*paramDefine)(OfxParamSetHandle paramSet, const char* paramType, const char* name,
                             OfxPropertySetHandle* propertySet);
    // propertySet may be null when only the handle is wanted, as in collectParamValues.
    OfxStatus (*paramGetHandle)(OfxParamSetHandle paramSet, const char* name, OfxParamHandle* param,
                                OfxPropertySetHandle* propertySet);
    OfxStatus (*paramSetGetPropertySet)(OfxParamSetHandle paramSet, OfxPropertySetHandle* propHandle);
    OfxStatus (*paramGetPropertySet)(OfxParamHandle param, OfxPropertySetHandle* propHandle);
    // The trailing arguments are addresses that the host writes through. The compiler cannot check
    // them, so a float* given for a double* compiles and shows up only at run time.
    OfxStatus (*paramGetValue)(OfxParamHandle paramHandle, ...);
    OfxStatus (*paramGetValueAtTime)(OfxParamHandle paramHandle, OfxTime time, ...);
    OfxStatus (*paramGetDerivative)(OfxParamHandle paramHandle, OfxTime time, ...);
    OfxStatus (*paramGetIntegral)(OfxParamHandle paramHandle, OfxTime time1, OfxTime time2, ...);
    OfxStatus (*paramSetValue)(OfxParamHandle paramHandle, ...);
    // `time` is a named argument and converts as usual, so 5 becomes 5.0. A value after it does
    // not convert: an int 5 given for a double parameter would be misread.
    OfxStatus (*paramSetValueAtTime)(OfxParamHandle paramHandle, OfxTime time, ...);
    OfxStatus (*paramGetNumKeys)(OfxParamHandle paramHandle, unsigned int* numberOfKeys);
    OfxStatus (*paramGetKeyTime)(OfxParamHandle paramHandle, unsigned int nthKey, OfxTime* time);
    OfxStatus (*paramGetKeyIndex)(OfxParamHandle paramHandle, OfxTime time, int direction, int* index);
    OfxStatus (*paramDeleteKey)(OfxParamHandle paramHandle, OfxTime time);
    OfxStatus (*paramDeleteAllKeys)(OfxParamHandle paramHandle);
    // The destination comes first. dstOffset is added to the key times: a key at 10 copied with an
    // offset of 5 lands at 15.
    OfxStatus (*paramCopy)(OfxParamHandle paramTo, OfxParamHandle paramFrom, OfxTime dstOffset,
                           const OfxRangeD* frameRange);
    // The host treats the changes between begin and end as one step for undo, labelled with
    // `name`. A begin that succeeded needs its end.
    OfxStatus (*paramEditBegin)(OfxParamSetHandle paramSet, const char* name);
    OfxStatus (*paramEditEnd)(OfxParamSetHandle paramSet);
} OfxParameterSuiteV1;

// Variadic in the manner of printf: the trailing arguments have to match the conversions in
// `format`, after the message type and id have been given.
typedef struct OfxMessageSuiteV1 {
    OfxStatus (*message)(void* handle, const char* messageType, const char* messageId, const char* format, ...);
} OfxMessageSuiteV1;

// The plug-in fetches the memory, multi-thread and interact suites but never calls into
// them, so they stay opaque here.
typedef struct OfxMemorySuiteV1 OfxMemorySuiteV1;
typedef struct OfxMultiThreadSuiteV1 OfxMultiThreadSuiteV1;
typedef struct OfxInteractSuiteV1 OfxInteractSuiteV1;

} // extern "C"

// Status codes.
inline constexpr OfxStatus kOfxStatOK = 0;
// These numbers cross the boundary as bare ints: a renumbered constant would still compile, while
// the other side reads a different meaning.
inline constexpr OfxStatus kOfxStatFailed = 1;
inline constexpr OfxStatus kOfxStatErrFatal = 2;
inline constexpr OfxStatus kOfxStatErrUnknown = 3;
inline constexpr OfxStatus kOfxStatErrMissingHostFeature = 4;
inline constexpr OfxStatus kOfxStatErrUnsupported = 5;
inline constexpr OfxStatus kOfxStatErrExists = 6;
inline constexpr OfxStatus kOfxStatErrFormat = 7;
inline constexpr OfxStatus kOfxStatErrMemory = 8;
inline constexpr OfxStatus kOfxStatErrBadHandle = 9;
inline constexpr OfxStatus kOfxStatErrBadIndex = 10;
inline constexpr OfxStatus kOfxStatErrValue = 11;
// The three replies answer an action and are not errors, yet they are non-zero, so a test against
// kOfxStatOK alone takes them for failures.
inline constexpr OfxStatus kOfxStatReplyYes = 12;
inline constexpr OfxStatus kOfxStatReplyNo = 13;
inline constexpr OfxStatus kOfxStatReplyDefault = 14;

// Plug-in API and suites.
inline constexpr char kOfxImageEffectPluginApi[] = "OfxImageEffectPluginAPI";
// Suite names are matched as text, so the spelling is part of the contract. The version travels
// separately, as the 1 passed in HostSuites.cpp.
inline constexpr char kOfxImageEffectSuite[] = "OfxImageEffectSuite";
inline constexpr char kOfxPropertySuite[] = "OfxPropertySuite";
inline constexpr char kOfxParameterSuite[] = "OfxParameterSuite";
inline constexpr char kOfxMessageSuite[] = "OfxMessageSuite";
inline constexpr char kOfxMemorySuite[] = "OfxMemorySuite";
inline constexpr char kOfxMultiThreadSuite[] = "OfxMultiThreadSuite";
inline constexpr char kOfxInteractSuite[] = "OfxInteractSuite";

// Actions.
inline constexpr char kOfxActionLoad[] = "OfxActionLoad";
// Action names arrive from the host as its own strings at its own addresses: compare their
// content, not the pointers.
inline constexpr char kOfxActionUnload[] = "OfxActionUnload";
inline constexpr char kOfxActionDescribe[] = "OfxActionDescribe";
inline constexpr char kOfxImageEffectActionDescribeInContext[] = "OfxImageEffectActionDescribeInContext";
inline constexpr char kOfxActionCreateInstance[] = "OfxActionCreateInstance";
inline constexpr char kOfxActionDestroyInstance[] = "OfxActionDestroyInstance";
// Begin and end bracket the single change reports. ParamChanges.cpp collects ids between them and
// contacts the server only at the end.
inline constexpr char kOfxActionBeginInstanceChanged[] = "OfxActionBeginInstanceChanged";
inline constexpr char kOfxActionInstanceChanged[] = "OfxActionInstanceChanged";
inline constexpr char kOfxActionEndInstanceChanged[] = "OfxActionEndInstanceChanged";
inline constexpr char kOfxImageEffectActionRender[] = "OfxImageEffectActionRender";

// Properties.
inline constexpr char kOfxPropLabel[] = "OfxPropLabel";
// Name, type and change reason are the arguments by which instance_changed decides whether an edit
// concerns it.
inline constexpr char kOfxPropName[] = "OfxPropName";
inline constexpr char kOfxPropType[] = "OfxPropType";
inline constexpr char kOfxPropTime[] = "OfxPropTime";
inline constexpr char kOfxPropIcon[] = "OfxPropIcon";
inline constexpr char kOfxPropChangeReason[] = "OfxPropChangeReason";
inline constexpr char kOfxPropPluginDescription[] = "OfxPropPluginDescription";
inline constexpr char kOfxImageEffectPropSupportedPixelDepths[] = "OfxImageEffectPropSupportedPixelDepths";
inline constexpr char kOfxImageEffectPluginPropGrouping[] = "OfxImageEffectPluginPropGrouping";
inline constexpr char kOfxImageEffectPropSupportedContexts[] = "OfxImageEffectPropSupportedContexts";
inline constexpr char kOfxImageEffectPluginRenderThreadSafety[] = "OfxImageEffectPluginRenderThreadSafety";
inline constexpr char kOfxImageEffectPluginPropHostFrameThreading[] = "OfxImageEffectPluginPropHostFrameThreading";
inline constexpr char kOfxImageEffectPropSupportsTiles[] = "OfxImageEffectPropSupportsTiles";
inline constexpr char kOfxImageEffectPropSupportedComponents[] = "OfxImageEffectPropSupportedComponents";
inline constexpr char kOfxImageEffectPropContext[] = "OfxImageEffectPropContext";
inline constexpr char kOfxImageEffectPropRenderWindow[] = "OfxImageEffectPropRenderWindow";
inline constexpr char kOfxImageEffectPropPixelDepth[] = "OfxImageEffectPropPixelDepth";
inline constexpr char kOfxImageEffectPropComponents[] = "OfxImageEffectPropComponents";
// The step in bytes from one row to the next. It may exceed the pixel bytes and may be negative:
// 1920 RGBA byte pixels fill 7680 bytes, and a step of 7808 leaves 128 unused bytes per row.
inline constexpr char kOfxImagePropRowBytes[] = "OfxImagePropRowBytes";
inline constexpr char kOfxImagePropBounds[] = "OfxImagePropBounds";
// Points at the pixel (x1, y1) of the bounds, not at (0, 0): with x1 = 100, column 105 lies five
// pixels in.
inline constexpr char kOfxImagePropData[] = "OfxImagePropData";
// The value type follows the parameter: one double for a double, three for RGB, and for a choice
// an int index that starts at 0.
inline constexpr char kOfxParamPropDefault[] = "OfxParamPropDefault";
inline constexpr char kOfxParamPropMin[] = "OfxParamPropMin";
inline constexpr char kOfxParamPropMax[] = "OfxParamPropMax";
// The display pair limits the travel of the slider, while min and max above limit the value
// itself.
inline constexpr char kOfxParamPropDisplayMin[] = "OfxParamPropDisplayMin";
inline constexpr char kOfxParamPropDisplayMax[] = "OfxParamPropDisplayMax";
inline constexpr char kOfxParamPropDoubleType[] = "OfxParamPropDoubleType";
inline constexpr char kOfxParamPropChoiceOption[] = "OfxParamPropChoiceOption";
inline constexpr char kOfxParamPropParent[] = "OfxParamPropParent";
inline constexpr char kOfxParamPropPluginMayWrite[] = "OfxParamPropPluginMayWrite";
inline constexpr char kOfxParamPropEnabled[] = "OfxParamPropEnabled";
inline constexpr char kOfxParamPropSecret[] = "OfxParamPropSecret";

// Property values.
inline constexpr char kOfxBitDepthByte[] = "OfxBitDepthByte";
inline constexpr char kOfxBitDepthShort[] = "OfxBitDepthShort";
inline constexpr char kOfxBitDepthFloat[] = "OfxBitDepthFloat";
inline constexpr char kOfxImageComponentRGB[] = "OfxImageComponentRGB";
inline constexpr char kOfxImageComponentRGBA[] = "OfxImageComponentRGBA";
inline constexpr char kOfxImageEffectContextFilter[] = "OfxImageEffectContextFilter";
// Lets the host run several renders at once, even on one instance, so declaring it obliges the
// render code to share no unguarded state.
inline constexpr char kOfxImageEffectRenderFullySafe[] = "OfxImageEffectRenderFullySafe";
inline constexpr char kOfxChangeUserEdited[] = "OfxChangeUserEdited";
inline constexpr char kOfxTypeParameter[] = "OfxTypeParameter";
inline constexpr char kOfxParamDoubleTypePlain[] = "OfxParamDoubleTypePlain";
inline constexpr char kOfxParamDoubleTypeAngle[] = "OfxParamDoubleTypeAngle";

// Parameter types.
inline constexpr char kOfxParamTypeDouble[] = "OfxParamTypeDouble";
inline constexpr char kOfxParamTypePushButton[] = "OfxParamTypePushButton";
inline constexpr char kOfxParamTypeGroup[] = "OfxParamTypeGroup";
inline constexpr char kOfxParamTypeBoolean[] = "OfxParamTypeBoolean";
inline constexpr char kOfxParamTypeChoice[] = "OfxParamTypeChoice";
// Three separate doubles, nominally 0 to 1, not a packed integer; ParamChanges.cpp converts in
// both directions.
inline constexpr char kOfxParamTypeRGB[] = "OfxParamTypeRGB";

// Every slot of the suites, pinned by its offset in pointers.
#define VYRO_OFX_SLOT(suite, member, n) \
    static_assert(offsetof(suite, member) == (n) * sizeof(void*), #suite "::" #member " moved")

// Two pointers and nothing else, so `host` has to be slot 0 once fetchSuite is pinned to slot 1.
static_assert(sizeof(OfxHost) == 2 * sizeof(void*));
VYRO_OFX_SLOT(OfxHost, fetchSuite, 1);

// Literal byte offsets, not slots, because ints lie between the pointers. They hold for 8-byte
// pointers, so a 32-bit build stops here.
static_assert(offsetof(OfxPlugin, apiVersion) == 8);
static_assert(offsetof(OfxPlugin, pluginIdentifier) == 16);
static_assert(offsetof(OfxPlugin, pluginVersionMajor) == 24);
static_assert(offsetof(OfxPlugin, pluginVersionMinor) == 28);
static_assert(offsetof(OfxPlugin, setHost) == 32);
static_assert(offsetof(OfxPlugin, mainEntry) == 40);
static_assert(sizeof(OfxPlugin) == 48);

// The size catches a member added or dropped at the end, which the offsets cannot see; the offsets
// catch two swapped members, which leave the size unchanged. With 8-byte pointers the table is 144
// bytes and its last slot, 17, starts at 136.
static_assert(sizeof(OfxPropertySuiteV1) == 18 * sizeof(void*));
VYRO_OFX_SLOT(OfxPropertySuiteV1, propSetPointer, 0);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propSetString, 1);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propSetDouble, 2);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propSetInt, 3);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propSetPointerN, 4);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propSetStringN, 5);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propSetDoubleN, 6);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propSetIntN, 7);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propGetPointer, 8);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propGetString, 9);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propGetDouble, 10);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propGetInt, 11);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propGetPointerN, 12);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propGetStringN, 13);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propGetDoubleN, 14);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propGetIntN, 15);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propReset, 16);
VYRO_OFX_SLOT(OfxPropertySuiteV1, propGetDimension, 17);

static_assert(sizeof(OfxImageEffectSuiteV1) == 13 * sizeof(void*));
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, getPropertySet, 0);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, getParamSet, 1);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, clipDefine, 2);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, clipGetHandle, 3);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, clipGetPropertySet, 4);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, clipGetImage, 5);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, clipReleaseImage, 6);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, clipGetRegionOfDefinition, 7);
// Only the position is pinned. A changed return type or argument list here would still satisfy the
// assertion, so signatures need checking by eye.
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, abort, 8);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, imageMemoryAlloc, 9);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, imageMemoryFree, 10);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, imageMemoryLock, 11);
VYRO_OFX_SLOT(OfxImageEffectSuiteV1, imageMemoryUnlock, 12);

static_assert(sizeof(OfxParameterSuiteV1) == 18 * sizeof(void*));
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramDefine, 0);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramGetHandle, 1);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramSetGetPropertySet, 2);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramGetPropertySet, 3);
// paramGetValue and paramSetValue have the same C signature, so swapping them would compile in
// every caller; slots 4 and 8 are what tells them apart.
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramGetValue, 4);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramGetValueAtTime, 5);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramGetDerivative, 6);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramGetIntegral, 7);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramSetValue, 8);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramSetValueAtTime, 9);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramGetNumKeys, 10);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramGetKeyTime, 11);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramGetKeyIndex, 12);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramDeleteKey, 13);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramDeleteAllKeys, 14);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramCopy, 15);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramEditBegin, 16);
VYRO_OFX_SLOT(OfxParameterSuiteV1, paramEditEnd, 17);

// With a single member, the size and slot 0 together fix the whole layout.
static_assert(sizeof(OfxMessageSuiteV1) == sizeof(void*));
VYRO_OFX_SLOT(OfxMessageSuiteV1, message, 0);

#undef VYRO_OFX_SLOT
