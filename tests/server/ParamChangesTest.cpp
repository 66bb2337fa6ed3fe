/*
 * Compares the changes that computeParamChanges gives for a changed parameter with expected text,
 * then checks the system description and the choice of Qt platform. The changed id selects the
 * path: the preset list writes out a whole preset, the random button sets the seed, and other ids
 * look for a preset equal to the current values. Value 1 of the preset list is Custom, and the
 * preset at index i has value i + 2. The valuesOf helper builds the input tree from a record and
 * such a preset value.
 */
#include "ValuesTree.h"

#include "server/dispatcher.h"
#include "server/paramvalues.h"
#include "server/platform_linux.h"
#include "server/presets/presets.h"

#include "VRPC/ParamTree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace Kesto;
using Kesto::ServerTest::customRecord;
using Kesto::ServerTest::presetRecord;
using Kesto::ServerTest::valuesOf;
using Kesto::VRPC::ParamTree;

namespace {

// An unreadable file gives an empty string; the caller's size check is what reports it.
std::string goldenText(const char *name)
{
    QFile file(QString::fromUtf8(VYRO_SERVER_TEST_GOLDEN_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// The time matters to the random seed alone, so other tests leave it at 0.
std::string changesText(int32_t id, const ParamTree &values, uint64_t micros = 0)
{
    return VRPC::serialize(computeParamChanges(id, values, builtinPresets(), micros));
}

// The expected text when the preset list itself moves: one node with id 1 and no force line.
std::string presetNode(int32_t value)
{
    return "param\n{\n    id 1\n    value " + std::to_string(value) + "\n}\n";
}

// Value 2 selects index 0, the first preset. The values passed in are from another record, yet
// every parameter is written, not just those that differ.
TEST(ParamChangesTest, ChoosingKestoDefaultForcesEveryValue)
{
    ASSERT_GE(builtinPresets().size(), 5u);
    const std::string golden = goldenText("changes_preset2.info");
    // Stops here if the file is missing or altered, before a long text comparison that would say
    // less.
    ASSERT_EQ(golden.size(), 1344u);
    const std::string text = changesText(kPresetParamId, valuesOf(customRecord(), 2));
    EXPECT_EQ(text, golden);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(text.rfind("param\n{\n    id 3\n    value false\n    force true\n}\n", 0), 0u);
    // The colour is written as an unsigned number: 4294967040 is 0xFFFFFF00, which would read -256
    // if it were signed. The angle on the next line keeps its sign.
    EXPECT_NE(text.find("    id 27\n    value 4294967040\n    force true\n"), std::string::npos);
    EXPECT_NE(text.find("    id 37\n    value -135\n    force true\n"), std::string::npos);
}

TEST(ParamChangesTest, ChoosingAPresetWritesItsRecordInOrder)
{
    const size_t index = 3;
    const ParamTree changes = computeParamChanges(
        kPresetParamId, valuesOf(customRecord(), int32_t(index) + 2), builtinPresets(), 0);
    // Ids missing from this sequence get no value from a preset, and neither does the preset list
    // itself, id 1.
    const int32_t order[] = {3,  4,  5,  6,  7,  8,  9,  12, 13, 14, 15, 16, 17, 20,
                             21, 22, 25, 26, 27, 30, 31, 32, 35, 36, 37, 40, 41, 42};
    // Also keeps order[k++] from running past the array in the loop.
    ASSERT_EQ(changes.size(), std::size(order));
    size_t k = 0;
    for (const auto &child : changes) {
        EXPECT_EQ(child.first, VRPC::kParamNode);
        EXPECT_EQ(VRPC::read_value<int32_t>(child.second, VRPC::kKeyId), order[k++]);
        EXPECT_EQ(VRPC::read_value<bool>(child.second, VRPC::kKeyForce), true);
    }
    // Read back as the plug-in would, the forced values are the preset's record.
    ParamTree values = changes;
    // The changes do not include the preset choice, so it is added before the tree is read as a
    // full set of values. Index 3 gives value 5.
    VRPC::write_value(paramNode(values, kPresetParamId), VRPC::kKeyValue, int32_t(index) + 2);
    FilterParams read;
    readParams(read, values);
    EXPECT_TRUE(sameParams(read, presetRecord(index)));
}

TEST(ParamChangesTest, PresetValuesOutsideTheListChangeNothing)
{
    // The last preset has value size + 1, so this is the first value past the list. 1 is Custom
    // and writes nothing either. INT32_MIN is included because subtracting the offset of 2 before
    // a range check would overflow.
    const int32_t past = int32_t(builtinPresets().size()) + 2;
    for (int32_t v : {1, 0, -7, past, past + 100, INT32_MIN, INT32_MAX})
        EXPECT_EQ(changesText(kPresetParamId, valuesOf(customRecord(), v)), "") << v;
}

TEST(ParamChangesTest, RandomSeedSetsOnlyTheSeedWithoutForce)
{
    // The current time can be used as input because the expected seed is computed from the same
    // number.
    for (uint64_t micros :
         {uint64_t(0), uint64_t(123456789), uint64_t(1700000000123456), wallClockMicros()}) {
        const std::string text
            = changesText(kRandomSeedButtonId, valuesOf(customRecord(), 1), micros);
        const std::string expected
            = "param\n{\n    id 42\n    value " + std::to_string(seedFromMicros(micros)) + "\n}\n";
        EXPECT_EQ(text, expected);
    }
}

TEST(ParamChangesTest, SeedFromMicros)
{
    struct Case
    {
        uint64_t micros;
        int32_t seed;
    };
    // 65535 and 0x1'0000'0000 both give 38, as 0 does: the first is a whole multiple of the
    // modulus, and the second has nothing in its low 32 bits.
    const Case cases[] = {
        {0, 38},
        {1, 41},
        {65534, 7437},
        {65535, 38}, // the modulus is 65535, not 65536
        {123456789, 3793},
        {1700000000123456, 6071}, // only the low 32 bits count
        {0x1'0000'0000ull, 38},
    };
    for (const Case &c : cases)
        EXPECT_EQ(seedFromMicros(c.micros), c.seed) << c.micros;
    // Steps of 7 up to 300000 pass through the modulus more than four times and check that the
    // seed stays within 0 to 9999.
    for (uint64_t t = 0; t < 300000; t += 7) {
        const int32_t seed = seedFromMicros(t);
        ASSERT_GE(seed, 0);
        ASSERT_LE(seed, 9999);
    }
}

// With a preset value of 1 or less, a match selects that preset and no match changes nothing. With
// a valid preset chosen, values still equal to it change nothing; otherwise the first match wins,
// or Custom if there is none. A value past the list gives no change even when a preset matches.
TEST(ParamChangesTest, MatchingSelectsTheFirstEqualPreset)
{
    const int32_t count = int32_t(builtinPresets().size());
    struct Case
    {
        const char *what;
        int32_t id;
        FilterParams values;
        int32_t presetValue;
        std::string expected;
    };
    // Traced through two rows: the values of index 1 under Custom give 1 + 2 = 3, while the custom
    // record under value 5 matches nothing and falls back to 1.
    const Case cases[] = {
        {"Custom, values of the second preset", 5, presetRecord(1), 1, presetNode(3)},
        {"several changes at once behave alike", -1, presetRecord(1), 1, presetNode(3)},
        {"Custom, no preset matches", 5, customRecord(), 1, ""},
        {"left the chosen preset", 5, customRecord(), 5, presetNode(1)},
        {"still the chosen preset", 20, presetRecord(3), 5, ""},
        {"chosen preset 5 but values of another", 20, presetRecord(1), 5, presetNode(3)},
        {"value 0 with the values of preset 0", 7, presetRecord(0), 0, presetNode(2)},
        {"value 0, no match", 7, customRecord(), 0, ""},
        {"value -7, no match", 7, customRecord(), -7, ""},
        {"value -7 with the values of preset 1", 7, presetRecord(1), -7, presetNode(3)},
        {"past the list", 7, presetRecord(1), count + 2, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(changesText(c.id, valuesOf(c.values, c.presetValue)), c.expected) << c.what;
}

TEST(ParamChangesTest, MatchingComparesTheUnclampedRecord)
{
    // A sigma far out of range stays out of range in the comparison, so preset 0's values with
    // it no longer match preset 0.
    FilterParams p = presetRecord(0);
    p.sharpSigma = 1000;
    // Value 2 claims index 0, but the altered sigma breaks that match, so the list goes back to
    // Custom.
    EXPECT_EQ(changesText(5, valuesOf(p, 2)), presetNode(1));
}

TEST(ParamChangesTest, UnreadableValuesAreMatchedAsTheEmptyRecord)
{
    // Every reader falls back; the answer is whatever that record matches, never a throw.
    const ParamTree empty;
    const std::string text = changesText(5, empty);
    // Which record the fallbacks add up to is left open: both no change and a new preset number
    // are accepted.
    EXPECT_TRUE(text.empty() || text.rfind("param\n{\n    id 1\n    value ", 0) == 0) << text;
}

TEST(SystemInfoTest, Text)
{
    // With the last argument false, the processor count and memory are left out although they were
    // passed in.
    EXPECT_EQ(systemInfoText("MacOS X", 10, 4, 11, 2, 1ull << 32, false),
              "MacOS X 10.4.11 (x86_64)");
    // The memory is one byte short of 4097 MiB and is shown as 4096, so the division rounds down.
    // A patch number of 0 is still printed.
    EXPECT_EQ(systemInfoText("MacOS X", 10, 5, 0, 2, (1ull << 32) + (1ull << 20) - 1, true),
              "MacOS X 10.5.0 (x86_64)  Processors:2 RAM:4096Mb");
    // The version, processor count and memory depend on the machine, so just the fixed parts of
    // the text are checked.
    const std::string own = systemInfo();
    EXPECT_EQ(own.rfind("Linux ", 0), 0u) << own;
    EXPECT_NE(own.find(" (x86_64)  Processors:"), std::string::npos) << own;
    EXPECT_EQ(own.substr(own.size() - 2), "Mb") << own;
}

TEST(SystemInfoTest, ReleaseNumbers)
{
    struct Case
    {
        const char *release;
        int major, minor, patch;
    };
    // Up to three numbers separated by dots are read, and parsing ends at the first other
    // character: "6.10rc1" gives 6, 10, 0, and the 3 in "6-rc.3" is not reached. Absent numbers
    // are 0. A number too long for an int stops at 999999999, and the ones after it are still
    // read.
    const Case cases[] = {
        {"6.1.0-28-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"6.8", 6, 8, 0},
        {"4", 4, 0, 0},
        {"6.10rc1", 6, 10, 0},
        {"6-rc.3", 6, 0, 0},
        {"", 0, 0, 0},
        {"x.y.z", 0, 0, 0},
        {"99999999999999999999.1.2", 999999999, 1, 2},
    };
    for (const Case &c : cases) {
        const ReleaseNumbers n = parseRelease(c.release);
        EXPECT_EQ(n.major, c.major) << c.release;
        EXPECT_EQ(n.minor, c.minor) << c.release;
        EXPECT_EQ(n.patch, c.patch) << c.release;
    }
}

// Qt ends the process when none of the listed platforms starts, so a named display is
// always followed by the offscreen platform; a platform the user chose is never touched.
TEST(SystemInfoTest, PlatformListEndsOffscreen)
{
    // A null pointer means the variable is unset, while "" means it is set but empty; the two must
    // be told apart on input.
    struct Case
    {
        const char *platform;
        const char *display;
        const char *wayland;
        const char *expected; // QT_QPA_PLATFORM afterwards
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "offscreen"},
        {nullptr, "", "", "offscreen"},
        {nullptr, ":0", nullptr, "xcb;offscreen"},
        {nullptr, nullptr, "wayland-0", "wayland;offscreen"},
        {nullptr, ":0", "wayland-0", "xcb;wayland;offscreen"},
        {nullptr, "", "wayland-0", "wayland;offscreen"},
        {"xcb", nullptr, nullptr, "xcb"},
        {"xcb", ":0", nullptr, "xcb"},
        {"wayland;xcb", ":0", "wayland-0", "wayland;xcb"},
        // Qt reads an empty value as none, and would then try X alone.
        {"", nullptr, nullptr, "offscreen"},
        {"", ":0", nullptr, "xcb;offscreen"},
    };
    auto set = [](const char *name, const char *value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    // The environment is shared by the whole process and selectQtPlatform writes to it, so each
    // case sets or clears all three variables first. Otherwise the platform chosen for one case
    // would look like the user's choice in the next.
    for (const Case &c : cases) {
        set("QT_QPA_PLATFORM", c.platform);
        set("DISPLAY", c.display);
        set("WAYLAND_DISPLAY", c.wayland);
        selectQtPlatform();
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), c.expected)
            << (c.platform ? c.platform : "(unset)") << " " << (c.display ? c.display : "(unset)")
            << " " << (c.wayland ? c.wayland : "(unset)");
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

} // namespace
