/*
 * Drives the test host through the same C suite tables a plug-in would use, then checks the
 * results against the host's own records. Calls go through props(), params() and effects(), while
 * the TestHost collects violations, messages and the count of unreleased images. Parameters are
 * defined on the descriptor first and copied into an instance, whose handles the value and key
 * calls use. The image tests attach an Image to a Clip, fetch it as a property set and release it.
 * The last test leaves the host aside and checks the image file reader and writer.
 */
#include "tests/ofx/TestSupport.h"
// The test host itself: later plug-in tests trust its property, parameter and image
// semantics, so they are pinned here.

#include "tools/ofx_test_host/Suites.h"
#include "tools/ofx_test_host/ImageFile.h"
#include "tools/ofx_test_host/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Kesto::OFXTest;
using testing::ElementsAre;

namespace {

// The lookup is by string and the cast is unchecked, so suite name, version and struct type must
// be changed together. The same holds for the two helpers below.
const OfxPropertySuiteV1& props()
{
    return *static_cast<const OfxPropertySuiteV1*>(host_suite("OfxPropertySuite", 1));
}

const OfxParameterSuiteV1& params()
{
    return *static_cast<const OfxParameterSuiteV1*>(host_suite("OfxParameterSuite", 1));
}

const OfxImageEffectSuiteV1& effects()
{
    return *static_cast<const OfxImageEffectSuiteV1*>(host_suite("OfxImageEffectSuite", 1));
}

} // namespace

TEST(TestHostSuites, ServesSevenSuitesAtVersionOneAndCanWithholdThem)
{
    TestHost host;
    OfxHost* record = host.hostRecord();
    for (const char* name : {"OfxImageEffectSuite", "OfxPropertySuite", "OfxParameterSuite", "OfxMessageSuite",
                             "OfxMemorySuite", "OfxMultiThreadSuite", "OfxInteractSuite"}) {
        // The order matters: version 1 has to be seen as served before it is withheld, otherwise
        // the null after setSuiteEnabled would prove nothing.
        EXPECT_NE(record->fetchSuite(record->host, name, 1), nullptr) << name;
        EXPECT_EQ(record->fetchSuite(record->host, name, 2), nullptr) << name;
        host.setSuiteEnabled(name, false);
        EXPECT_EQ(record->fetchSuite(record->host, name, 1), nullptr) << name;
    }
    // This suite was not disabled above, so the null here means the host does not offer it.
    EXPECT_EQ(record->fetchSuite(record->host, "OfxTimeLineSuite", 1), nullptr);
}

TEST(TestHostProperties, TypedIndexedAndChecked)
{
    TestHost host;
    // The set reports type mismatches into the host's violation list, so the host is declared
    // first and outlives it.
    PropertySet set(&host.violations());
    OfxPropertySetHandle h = set.handle();
    const OfxPropertySuiteV1& p = props();

    EXPECT_EQ(p.propSetString(h, "NoSuchProperty", 0, "x"), kOfxStatErrUnknown);
    // Setting index 3 of a property without values gives it dimension 4, so index 3 is the last
    // that can be read and index 4 is refused below.
    EXPECT_EQ(p.propSetInt(h, "OfxImagePropBounds", 3, 7), kOfxStatOK) << "an indexed set grows the dimension";
    int dimension = 0;
    EXPECT_EQ(p.propGetDimension(h, "OfxImagePropBounds", &dimension), kOfxStatOK);
    EXPECT_EQ(dimension, 4);
    int value = -1;
    EXPECT_EQ(p.propGetInt(h, "OfxImagePropBounds", 4, &value), kOfxStatErrBadIndex);
    EXPECT_EQ(p.propGetInt(h, "OfxImagePropBounds", -1, &value), kOfxStatErrBadIndex);
    EXPECT_EQ(p.propSetInt(h, "OfxImagePropBounds", -1, 1), kOfxStatErrBadIndex);
    EXPECT_EQ(p.propGetInt(h, "OfxImagePropBounds", 3, &value), kOfxStatOK);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(p.propGetInt(h, "OfxImagePropRowBytes", 0, &value), kOfxStatErrUnknown) << "known but never set";

    const double rect[4] = {1, 2, 3, 4};
    // The unknown name and the bad indexes above were refused by status alone; only the wrong type
    // below adds an entry.
    EXPECT_TRUE(host.violations().entries().empty());
    // The property holds ints, so a set as double is both refused and recorded. A plug-in that
    // ignores the status still leaves a trace in the list.
    EXPECT_EQ(p.propSetDoubleN(h, "OfxImageEffectPropRenderWindow", 4, rect), kOfxStatErrValue);
    EXPECT_THAT(host.violations().entries(),
                ElementsAre("set of OfxImageEffectPropRenderWindow as double, is int"));

    const char* const depths[] = {"OfxBitDepthByte", "OfxBitDepthFloat"};
    EXPECT_EQ(p.propSetStringN(h, "OfxImageEffectPropSupportedPixelDepths", 2, depths), kOfxStatOK);
    char* texts[2] = {};
    EXPECT_EQ(p.propGetStringN(h, "OfxImageEffectPropSupportedPixelDepths", 2, texts), kOfxStatOK);
    EXPECT_STREQ(texts[1], "OfxBitDepthFloat");
    EXPECT_EQ(p.propReset(h, "OfxImageEffectPropSupportedPixelDepths"), kOfxStatOK);
    // After a reset the property answers like one that was never set, instead of reporting
    // dimension 0.
    EXPECT_EQ(p.propGetDimension(h, "OfxImageEffectPropSupportedPixelDepths", &dimension), kOfxStatErrUnknown);
}

TEST(TestHostParameters, ValuesByTypeEditsAndChoiceRange)
{
    TestHost host;
    ParamSet& descriptors = host.descriptor().params();
    const OfxParameterSuiteV1& ps = params();
    const OfxPropertySuiteV1& p = props();
    OfxPropertySetHandle d = nullptr;
    ASSERT_EQ(ps.paramDefine(descriptors.handle(), "OfxParamTypeDouble", "amount", &d), kOfxStatOK);
    p.propSetDouble(d, "OfxParamPropDefault", 0, 2.5);
    ASSERT_EQ(ps.paramDefine(descriptors.handle(), "OfxParamTypeChoice", "mode", &d), kOfxStatOK);
    p.propSetString(d, "OfxParamPropChoiceOption", 0, "a");
    p.propSetString(d, "OfxParamPropChoiceOption", 1, "b");
    // A choice's default is an index into its options, so 1 selects "b" and is what the instance
    // reads back below.
    p.propSetInt(d, "OfxParamPropDefault", 0, 1);
    ASSERT_EQ(ps.paramDefine(descriptors.handle(), "OfxParamTypeRGB", "tint", &d), kOfxStatOK);
    ASSERT_EQ(ps.paramDefine(descriptors.handle(), "OfxParamTypeBoolean", "on", &d), kOfxStatOK);
    // Names are unique within a set: a second definition is refused even with the same type. The
    // next line is refused for its type, since the name "text" is new.
    EXPECT_EQ(ps.paramDefine(descriptors.handle(), "OfxParamTypeBoolean", "on", &d), kOfxStatErrExists);
    EXPECT_EQ(ps.paramDefine(descriptors.handle(), "OfxParamTypeString", "text", &d), kOfxStatErrUnknown);

    ParamSet instance(&host, &host.violations());
    // The copy carries the defaults over as current values, which is why 2.5 and 1 can be read
    // before anything is set on the instance.
    instance.copyFrom(descriptors);
    OfxParamHandle amount = nullptr, mode = nullptr, tint = nullptr;
    ASSERT_EQ(ps.paramGetHandle(instance.handle(), "amount", &amount, nullptr), kOfxStatOK);
    ASSERT_EQ(ps.paramGetHandle(instance.handle(), "mode", &mode, nullptr), kOfxStatOK);
    ASSERT_EQ(ps.paramGetHandle(instance.handle(), "tint", &tint, nullptr), kOfxStatOK);
    // The output argument is the mode handle already in use. The reads and sets of mode below
    // depend on a failed lookup leaving it as it was.
    EXPECT_EQ(ps.paramGetHandle(instance.handle(), "missing", &mode, nullptr), kOfxStatErrUnknown);

    double a = 0;
    // Without keys the time makes no difference, and the current value answers.
    EXPECT_EQ(ps.paramGetValueAtTime(amount, 12.0, &a), kOfxStatOK);
    EXPECT_EQ(a, 2.5);
    int m = -1;
    EXPECT_EQ(ps.paramGetValue(mode, &m), kOfxStatOK);
    EXPECT_EQ(m, 1);

    ASSERT_EQ(ps.paramEditBegin(instance.handle(), "callback"), kOfxStatOK);
    // The value calls are variadic, so the compiler converts nothing to the parameter's type.
    // These must be doubles and the choice values below ints, or the host would read the wrong
    // arguments.
    const double r = 0.25, g = 0.5, b = 1.0;
    EXPECT_EQ(ps.paramSetValue(tint, r, g, b), kOfxStatOK);
    // The choice has two options, so 0 and 1 are valid and 2 is the first index past the end.
    const int outOfRange = 2, inRange = 0;
    EXPECT_EQ(ps.paramSetValue(mode, outOfRange), kOfxStatErrValue);
    EXPECT_EQ(ps.paramSetValue(mode, inRange), kOfxStatOK);
    ASSERT_EQ(ps.paramEditEnd(instance.handle()), kOfxStatOK);
    double rgb[3] = {};
    EXPECT_EQ(ps.paramGetValue(tint, &rgb[0], &rgb[1], &rgb[2]), kOfxStatOK);
    EXPECT_THAT(rgb, ElementsAre(0.25, 0.5, 1.0));

    const auto events = instance.events();
    // Five calls were made since the edit began, but the refused choice value leaves no event:
    // begin, tint, mode and end remain.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, ParamEvent::EditBegin);
    EXPECT_EQ(events[0].name, "callback");
    EXPECT_EQ(events[1].name, "tint");
    EXPECT_THAT(events[1].value, ElementsAre(0.25, 0.5, 1.0));
    EXPECT_EQ(events[2].name, "mode");
    // Events hold their values as doubles for each parameter type, so the choice index 0 appears
    // as 0.0.
    EXPECT_THAT(events[2].value, ElementsAre(0.0));
    EXPECT_EQ(events[3].kind, ParamEvent::EditEnd);
}

namespace {

// An instance's double parameter "amount", default 2.5, without keys.
struct AmountParam {
    // ASSERT macros return from the enclosing function and cannot be used in a constructor.
    // Failures here are only noted, so the tests check handle themselves before they go on.
    AmountParam()
    {
        ParamSet& descriptors = host.descriptor().params();
        OfxPropertySetHandle d = nullptr;
        EXPECT_EQ(params().paramDefine(descriptors.handle(), "OfxParamTypeDouble", "amount", &d), kOfxStatOK);
        props().propSetDouble(d, "OfxParamPropDefault", 0, 2.5);
        instance.copyFrom(descriptors);
        EXPECT_EQ(params().paramGetHandle(instance.handle(), "amount", &handle, nullptr), kOfxStatOK);
    }
    // Gives tests direct access to the parameter behind the handle, so keys can be placed without
    // going through the suite. It dereferences the result of find, so the copy in the constructor
    // must have succeeded.
    Param& param() { return *instance.find("amount"); }

    // Members are built in this order: instance takes the addresses of host and its violation
    // list, so host has to come first, and it is destroyed last.
    TestHost host;
    ParamSet instance{&host, &host.violations()};
    OfxParamHandle handle = nullptr;
};

} // namespace

TEST(TestHostParameters, KeysAnswerTimedReadsAndLeaveTheCurrentValue)
{
    AmountParam amount;
    ASSERT_NE(amount.handle, nullptr);
    const OfxParameterSuiteV1& ps = params();

    // One key is set through the suite and one directly, the later time first. Both must land in
    // the same ordered set of keys.
    EXPECT_EQ(ps.paramSetValueAtTime(amount.handle, 5.0, 7.0), kOfxStatOK);
    amount.param().setValueAt(0.0, {1.0});
    unsigned keys = 0;
    EXPECT_EQ(ps.paramGetNumKeys(amount.handle, &keys), kOfxStatOK);
    EXPECT_EQ(keys, 2u);
    // Between keys the earlier one holds; before the first key, the first.
    const std::pair<double, double> atTimes[] = {{-1.0, 1.0}, {0.0, 1.0}, {3.0, 1.0}, {5.0, 7.0}, {9.0, 7.0}};
    for (const auto& [time, expected] : atTimes) {
        double v = 0;
        EXPECT_EQ(ps.paramGetValueAtTime(amount.handle, time, &v), kOfxStatOK);
        EXPECT_EQ(v, expected) << time;
    }
    double current = 0;
    EXPECT_EQ(ps.paramGetValue(amount.handle, &current), kOfxStatOK);
    // Setting keys does not touch the value that an untimed read returns.
    EXPECT_EQ(current, 2.5);
}

// A plug-in that walks a parameter's keys uses the count together with these calls; each
// answers from the same keys the timed reads use.
TEST(TestHostParameters, KeysAreListedSearchedAndDeleted)
{
    AmountParam amount;
    ASSERT_NE(amount.handle, nullptr);
    const OfxParameterSuiteV1& ps = params();
    // The keys are added out of order so that the index checks below prove they are sorted by time
    // and not by insertion.
    amount.param().setValueAt(10.0, {3.0});
    amount.param().setValueAt(0.0, {1.0});
    amount.param().setValueAt(5.0, {2.0});

    const std::pair<unsigned, OfxTime> byIndex[] = {{0, 0.0}, {1, 5.0}, {2, 10.0}};
    for (const auto& [index, expected] : byIndex) {
        OfxTime time = -1;
        EXPECT_EQ(ps.paramGetKeyTime(amount.handle, index, &time), kOfxStatOK) << index;
        EXPECT_EQ(time, expected) << index;
    }
    OfxTime time = -1;
    EXPECT_EQ(ps.paramGetKeyTime(amount.handle, 3, &time), kOfxStatErrBadIndex);

    // One search and its expected answer. A direction of 0 wants a key exactly at the time, -1 the
    // nearest key before it and 1 the nearest after it. An index of -1 stands for no key found.
    struct Search {
        OfxTime time;
        int direction;
        OfxStatus status;
        int index;
    };
    const Search searches[] = {
        {5.0, 0, kOfxStatOK, 1},  {4.0, 0, kOfxStatFailed, -1},  // at the time only
        {5.0, -1, kOfxStatOK, 0}, {7.0, -1, kOfxStatOK, 1},      // before, not at
        {0.0, -1, kOfxStatFailed, -1},
        {5.0, 1, kOfxStatOK, 2},  {-3.0, 1, kOfxStatOK, 0},      // after, not at
        {10.0, 1, kOfxStatFailed, -1},
    };
    // For example, time 7 with direction -1 finds the key at 5, which is index 1; time -3 with
    // direction 1 finds the key at 0, which is index 0.
    for (const Search& search : searches) {
        int index = -1;
        EXPECT_EQ(ps.paramGetKeyIndex(amount.handle, search.time, search.direction, &index), search.status)
            << search.time << " " << search.direction;
        EXPECT_EQ(index, search.index) << search.time << " " << search.direction;
    }

    EXPECT_EQ(ps.paramDeleteKey(amount.handle, 5.0), kOfxStatOK);
    // Deletion needs a key at exactly this time, so repeating it fails and must leave the other
    // two keys alone.
    EXPECT_EQ(ps.paramDeleteKey(amount.handle, 5.0), kOfxStatErrBadIndex);
    unsigned keys = 0;
    EXPECT_EQ(ps.paramGetNumKeys(amount.handle, &keys), kOfxStatOK);
    EXPECT_EQ(keys, 2u);
    // Indexes close up after a deletion: the key at 10 moves from index 2 to index 1.
    EXPECT_EQ(ps.paramGetKeyTime(amount.handle, 1, &time), kOfxStatOK);
    EXPECT_EQ(time, 10.0);
    double v = 0;
    // Time 7 now lies between the keys at 0 and 10, so the value 1 from time 0 holds where the key
    // at 5 had given 2.
    EXPECT_EQ(ps.paramGetValueAtTime(amount.handle, 7.0, &v), kOfxStatOK);
    EXPECT_EQ(v, 1.0) << "the deleted key no longer holds";

    EXPECT_EQ(ps.paramDeleteAllKeys(amount.handle), kOfxStatOK);
    EXPECT_EQ(ps.paramGetNumKeys(amount.handle, &keys), kOfxStatOK);
    EXPECT_EQ(keys, 0u);
    EXPECT_EQ(ps.paramGetValueAtTime(amount.handle, 7.0, &v), kOfxStatOK);
    EXPECT_EQ(v, 2.5) << "without keys, the current value";
}

namespace {

// What a plug-in can see of a parameter through the suite: its keys with their values, its
// current value, and what was recorded as written.
struct ParamState {
    std::vector<std::pair<OfxTime, double>> keys;
    double current = 0;
    size_t events = 0;

    // Exact comparison of doubles is intended, since nothing may change at all. A key whose time
    // is NaN would also show up as a difference, because NaN is not equal to itself.
    bool operator==(const ParamState& other) const
    {
        return keys == other.keys && current == other.current && events == other.events;
    }
};

// Walks the keys by index and reads each value at the key's own time, so it needs count, key times
// and timed reads to agree. It only reads, so calling it before and after an action shows what the
// action changed.
ParamState stateOf(AmountParam& amount)
{
    const OfxParameterSuiteV1& ps = params();
    ParamState state;
    unsigned count = 0;
    EXPECT_EQ(ps.paramGetNumKeys(amount.handle, &count), kOfxStatOK);
    for (unsigned i = 0; i < count; ++i) {
        OfxTime time = 0;
        double v = 0;
        EXPECT_EQ(ps.paramGetKeyTime(amount.handle, i, &time), kOfxStatOK);
        EXPECT_EQ(ps.paramGetValueAtTime(amount.handle, time, &v), kOfxStatOK);
        state.keys.emplace_back(time, v);
    }
    EXPECT_EQ(ps.paramGetValue(amount.handle, &state.current), kOfxStatOK);
    state.events = amount.instance.events().size();
    return state;
}

// GoogleTest finds this operator through the type's namespace and uses it to print both states
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const ParamState& state)
{
    out << "keys {";
    for (const auto& [time, v] : state.keys)
        out << " " << time << ":" << v;
    return out << " } current " << state.current << " events " << state.events;
}

} // namespace

// A std::map keyed by double finds a NaN time "equal" to any key: a host that let one
// through would answer, overwrite or delete keys for it, and a plug-in passing NaN would
// look correct. Every call that takes a time refuses one that is not finite, with the
// status the standard gives that call for a time without a key, and changes nothing.
TEST(TestHostParameters, TimesThatAreNotFiniteAreRefusedAndChangeNothing)
{
    const OfxParameterSuiteV1& ps = params();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();

    // Each call returns its status and whether it left its output alone.
    struct Call {
        std::string name;
        // Takes the handle and the time for each run, because the table is built once while a new
        // parameter is made for each case.
        std::function<std::pair<OfxStatus, bool>(OfxParamHandle, OfxTime)> call;
        OfxStatus refused;
    };
    const Call calls[] = {
        {"paramGetValueAtTime",
         [&](OfxParamHandle h, OfxTime t) {
             // A value that no key or default here holds, so if it is still there after the call,
             // the output was not written. Calls without an output simply report true.
             double v = -99;
             const OfxStatus s = ps.paramGetValueAtTime(h, t, &v);
             return std::make_pair(s, v == -99);
         },
         kOfxStatErrBadIndex},
        {"paramSetValueAtTime",
         [&](OfxParamHandle h, OfxTime t) { return std::make_pair(ps.paramSetValueAtTime(h, t, 9.0), true); },
         kOfxStatErrBadIndex},
        {"paramDeleteKey",
         [&](OfxParamHandle h, OfxTime t) { return std::make_pair(ps.paramDeleteKey(h, t), true); },
         kOfxStatErrBadIndex},
    };
    // Copied into a vector so that one search per direction can be appended, which gives six calls
    // in total.
    std::vector<Call> all(std::begin(calls), std::end(calls));
    for (const int direction : {-1, 0, 1}) {
        // The direction is captured by value: the loop variable is gone by the time the call is
        // run. A search reports a refused time as a failure, where the other calls report a bad
        // index.
        all.push_back({"paramGetKeyIndex direction " + std::to_string(direction),
                       [&, direction](OfxParamHandle h, OfxTime t) {
                           int index = -99;
                           const OfxStatus s = ps.paramGetKeyIndex(h, t, direction, &index);
                           return std::make_pair(s, index == -99);
                       },
                       kOfxStatFailed});
    }

    // Both cases matter: without keys a timed read would otherwise fall back to the current value,
    // and with keys a lookup could match one of them.
    for (const bool keyed : {false, true}) {
        for (const Call& call : all) {
            for (const double time : {kNaN, kInf, -kInf}) {
                // A new host and parameter for each of the 36 cases, so a change made by one call
                // cannot hide or cause a failure in the next.
                AmountParam amount;
                ASSERT_NE(amount.handle, nullptr);
                if (keyed) {
                    amount.param().setValueAt(0.0, {1.0});
                    amount.param().setValueAt(5.0, {2.0});
                    amount.param().setValueAt(10.0, {3.0});
                }
                // Taken after the keys are set, so that only the call under test lies between the
                // two states.
                const ParamState before = stateOf(amount);
                const auto [status, outputLeftAlone] = call.call(amount.handle, time);
                const std::string where = call.name + " at " + std::to_string(time)
                    + (keyed ? " with keys" : " without keys");
                EXPECT_EQ(status, call.refused) << where;
                EXPECT_TRUE(outputLeftAlone) << where;
                EXPECT_EQ(stateOf(amount), before) << where;
            }
        }
    }
}

TEST(TestHostImages, BoundsRowBytesAndReleaseCount)
{
    TestHost host;
    Clip* clip = nullptr;
    ASSERT_EQ(host.descriptor().defineClip("Source", clip), kOfxStatOK);
    OfxImageClipHandle handle = clip->handle();
    OfxPropertySetHandle image = nullptr;
    EXPECT_EQ(effects().clipGetImage(handle, 0.0, nullptr, &image), kOfxStatFailed) << "no image attached";

    // Row bytes are width times pixel size plus padding. The first image is 4 pixels of 4 bytes,
    // 16. The second is 3 pixels of 6 bytes plus 6 padding bytes, 24. The third is 2 pixels of 16
    // bytes, 32, and negative because its last field is set.
    struct Row {
        ImageSpec spec;
        int rowBytes;
    } rows[] = {
        {{{-2, 3, 2, 5}, kOfxBitDepthByte, kOfxImageComponentRGBA, 0, false}, 16},
        {{{0, 0, 3, 2}, kOfxBitDepthShort, kOfxImageComponentRGB, 6, false}, 24},
        {{{0, 0, 2, 3}, kOfxBitDepthFloat, kOfxImageComponentRGBA, 0, true}, -32},
    };
    for (const Row& row : rows) {
        auto made = std::make_shared<Image>(row.spec);
        clip->setImage(made);
        ASSERT_EQ(effects().clipGetImage(handle, 0.0, nullptr, &image), kOfxStatOK);
        // The count returns to 0 at the end of each pass, so one fetch gives exactly 1 here.
        EXPECT_EQ(host.unreleasedImages(), 1);
        int rowBytes = 0, bounds[4] = {};
        void* data = nullptr;
        props().propGetInt(image, "OfxImagePropRowBytes", 0, &rowBytes);
        props().propGetIntN(image, "OfxImagePropBounds", 4, bounds);
        props().propGetPointer(image, "OfxImagePropData", 0, &data);
        EXPECT_EQ(rowBytes, row.rowBytes);
        EXPECT_EQ(bounds[0], row.spec.bounds.x1);
        EXPECT_EQ(bounds[3], row.spec.bounds.y2);
        // Pixel (x, y) is found from the data pointer as OpenFX defines it.
        const OfxRectI& b = row.spec.bounds;
        // Compares the top right pixel. In the first row it is (1, 4): one row up and three pixels
        // across, so 16 + 12 = 28 bytes from data. With negative row bytes the third row's pixel
        // (1, 2) is at -64 + 16 = -48, so data must point at the bottom row even when that lies
        // last in memory.
        EXPECT_EQ(made->pixel(b.x2 - 1, b.y2 - 1),
                  static_cast<uint8_t*>(data) + (b.y2 - 1 - b.y1) * rowBytes + (b.x2 - 1 - b.x1) * made->bytesPerPixel());
        // The upper bounds are exclusive, so x2 is already outside the image.
        EXPECT_EQ(made->pixel(b.x2, b.y1), nullptr);
        EXPECT_EQ(effects().clipReleaseImage(image), kOfxStatOK);
        // A released handle is no longer valid. The second release must be refused without
        // lowering the count below 0.
        EXPECT_EQ(effects().clipReleaseImage(image), kOfxStatErrBadHandle);
        EXPECT_EQ(host.unreleasedImages(), 0);
    }
}

TEST(TestHostImages, ConcurrentFetchesAreCounted)
{
    TestHost host;
    Clip* clip = nullptr;
    host.descriptor().defineClip("Source", clip);
    clip->setImage(std::make_shared<Image>(ImageSpec{{0, 0, 4, 4}}));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each thread holds its own image handle and shares only the clip and the host's count.
        // The 1600 fetches and releases have to balance, and a lost update would leave the count
        // off 0.
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                OfxPropertySetHandle image = nullptr;
                effects().clipGetImage(clip->handle(), 0.0, nullptr, &image);
                effects().clipReleaseImage(image);
            }
        });
    }
    // The count is final only when the threads have finished. A thread object destroyed while
    // still joinable would end the program.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(host.unreleasedImages(), 0);
}

TEST(TestHostMessages, AreRecordedWithTheirText)
{
    TestHost host;
    const auto* suite = static_cast<const OfxMessageSuiteV1*>(host_suite("OfxMessageSuite", 1));
    // The text is a printf-style format with arguments, and the host records the finished text
    // rather than the format.
    EXPECT_EQ(suite->message(host.descriptor().handle(), "OfxMessageError", "id", "%s %d", "value", 7), kOfxStatOK);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].type, "OfxMessageError");
    EXPECT_EQ(host.messages()[0].text, "value 7");
}

// Image files: what is written reads back, and broken files are refused with a reason.
TEST(ImageFile, RoundTripsAndRefusesBrokenFiles)
{
    const TempDir tmp;
    for (int channels : {3, 4}) {
        // A maxval of 255 is stored as one byte per sample and the larger two as two bytes, so
        // both sample widths are covered for RGB and RGBA.
        for (int maxval : {255, 1023, 65535}) {
            RasterImage image;
            image.width = 5;
            image.height = 3;
            image.channels = channels;
            image.maxval = maxval;
            // The remainder keeps samples within 0 to maxval. With four channels the largest
            // product is 59 * 37 = 2183, which wraps for 255 and 1023 but stays whole for 65535,
            // where it needs both bytes.
            for (int i = 0; i < 5 * 3 * channels; ++i)
                image.samples.push_back(uint16_t(i * 37 % (maxval + 1)));
            const std::string path = tmp.path() + "/image";
            std::string error;
            ASSERT_TRUE(write_image_file(path, image, error)) << error;
            RasterImage back;
            ASSERT_TRUE(read_image_file(path, back, error)) << error;
            EXPECT_EQ(back.samples, image.samples);
            EXPECT_EQ(back.channels, channels);
            EXPECT_EQ(back.maxval, maxval);
        }
    }
    // Each file must be refused for its content. In the first, 2 by 2 RGB pixels need 12 bytes and
    // only 11 follow the header.
    struct Row {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"cut short", std::string("P6\n2 2\n255\n") + std::string(11, 'x')},
        {"sample above maxval", std::string("P6\n1 1\n100\n") + "\x65\x00\x00"},
        {"ascii ppm", "P3\n1 1\n255\n1 2 3\n"},
        {"grey pam", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n\x01"},
        {"zero width", "P6\n0 1\n255\n"},
        {"empty", ""},
    };
    for (const Row& row : rows) {
        const std::string path = tmp.path() + "/broken";
        // The same path is reused, and write_file truncates, so nothing of the previous row
        // remains.
        write_file(path, row.bytes);
        RasterImage image;
        std::string error;
        EXPECT_FALSE(read_image_file(path, image, error)) << row.what;
        EXPECT_FALSE(error.empty()) << row.what;
    }
    // Comments in the header are skipped.
    write_file(tmp.path() + "/comment", std::string("P6\n# made by hand\n1 1\n255\n") + "\x01\x02\x03");
    RasterImage image;
    std::string error;
    ASSERT_TRUE(read_image_file(tmp.path() + "/comment", image, error)) << error;
    // The samples come out as 1, 2, 3 only if the comment line is consumed whole and the pixel
    // data starts right after the single newline behind maxval.
    EXPECT_EQ(image.samples, (std::vector<uint16_t>{1, 2, 3}));
}
