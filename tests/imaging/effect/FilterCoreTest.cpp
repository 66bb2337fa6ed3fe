// The effect on pixel planes: the destination checks, the alpha step and its agreement
// with the buffer entry.

#include "imaging/effect/FilterCore.h"
#include "imaging/datastorage/PixelPlane.h"
#include "imaging/effect/applyFilter.h"
#include "reference/SyntheticFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Kesto;
using namespace Kesto::DataStorage;
using Kesto::Reference::Frame8;

namespace {

// Describes the byte order of a Frame8 pixel: alpha, channel 13, comes first, then red, green and
// blue as 2, 3 and 4, with -1 as the 8-bit type.
const PixelFormat kArgb8({13, 2, 3, 4}, -1);

// The format picks only the plane's own channels and types; the frame's bytes are described as
// kArgb8 whatever it is.
PixelPlane planeOf(const Frame8 &frame, const PixelFormat &format = kArgb8)
{
    PixelPlane plane(format, Size {frame.width, frame.height});
    setData(plane, plane.rect(), frame.data(), unsigned(frame.rowBytes), kArgb8);
    return plane;
}

// The plane's channels 13, 2, 3, 4 as floats: any element type compares.
std::vector<float> contents(const PixelPlane &plane)
{
    // Starts at -7, outside the 0 to 1 range of the samples here, so a float that getData leaves
    // unwritten does not pass for black.
    std::vector<float> out(std::size_t(plane.width()) * plane.height() * 4, -7.0f);
    getData(plane, plane.rect(), out.data(), 0, PixelFormat({13, 2, 3, 4}, -3));
    return out;
}

// Gives values other than the default to fields that start at 0 or false, so the comparison covers
// more than the default record would.
FilterParams everyStep()
{
    FilterParams p;
    p.brightness = 20;
    p.colorize = true;
    p.saturation = 30;
    p.hueShiftTotal = 40;
    p.deformRefraction = 30;
    p.noiseAmount = 50;
    return p;
}

TEST(FilterCore, MatchesTheBufferEntry)
{
    const Frame8 src = Reference::syntheticFrame(75, 66, true);
    PixelPlane in = planeOf(src);
    PixelPlane out(kArgb8, Size {75, 66});
    const FilterParams p = everyStep();
    ASSERT_TRUE(FilterCore(p, out.rect(), in, out));
    Frame8 viaPlanes = Reference::flatFrame(75, 66, 0, 0, 0, 0);
    getData(out, out.rect(), viaPlanes.data(), 0, kArgb8);

    Frame8 viaBuffers = Reference::flatFrame(75, 66, 0, 0, 0, 0);
    ASSERT_TRUE(
        applyFilter(75, 66, src.data(), src.rowBytes, viaBuffers.data(), viaBuffers.rowBytes, p));
    // Compared inside EXPECT_TRUE so that a mismatch does not print the byte vectors.
    EXPECT_TRUE(viaPlanes.bytes == viaBuffers.bytes);
}

// The ids and types are parallel lists: the test loop runs over ids and indexes types with the
// same counter, so types must be at least as long.
struct DestinationCase
{
    const char *name;
    std::vector<int> ids;
    std::vector<int> types; // per id
};

// Source and destination have the same size, so only the channels can cause the refusal. Alpha is
// 8-bit in each case and could be written; that it keeps its value too shows that the colour check
// comes before the alpha step.
TEST(FilterCore, RefusesDestinationsItCannotWriteWithoutTouchingThem)
{
    const Frame8 src = Reference::syntheticFrame(20, 20);
    PixelPlane in = planeOf(src);
    const DestinationCase cases[] = {
        {"16-bit colour", {13, 2, 3, 4}, {-1, -2, -2, -2}},
        {"float colour", {13, 2, 3, 4}, {-1, -3, -3, -3}},
        {"one float channel", {13, 2, 3, 4}, {-1, -1, -3, -1}},
        {"no blue", {13, 2, 3}, {-1, -1, -1}},
    };
    for (const DestinationCase &c : cases) {
        SCOPED_TRACE(c.name);
        // One PixelFormat gives all its channels the same type, so the plane starts with none and
        // gets each channel with its own type.
        PixelPlane out(PixelFormat(std::initializer_list<int> {}, -1), Size {20, 20});
        for (std::size_t i = 0; i < c.ids.size(); ++i)
            out.setChannelType(c.ids[i], c.types[i]);
        const float sentinel[4] = {0.25f, 0.5f, 0.75f, 0.125f};
        std::vector<float> fill(20 * 20 * 4);
        for (std::size_t i = 0; i < fill.size(); ++i)
            fill[i] = sentinel[i % 4];
        setData(out, out.rect(), fill.data(), 0, PixelFormat({13, 2, 3, 4}, -3));
        // Read back instead of compared with fill, because 8-bit channels round: 0.25 x 255 =
        // 63.75 is not a level.
        const std::vector<float> before = contents(out);
        EXPECT_FALSE(FilterCore(FilterParams(), out.rect(), in, out));
        EXPECT_EQ(contents(out), before);
    }

    // A rectangle other than the destination's, or a source of another size.
    PixelPlane out(kArgb8, Size {20, 20});
    const std::vector<float> before = contents(out);
    EXPECT_FALSE(FilterCore(FilterParams(), Rect {0, 0, 19, 20}, in, out));
    EXPECT_FALSE(FilterCore(FilterParams(), Rect {1, 0, 21, 20}, in, out));
    // A source 21 wide covers every destination pixel and is still refused, so the sizes must be
    // equal, not merely sufficient.
    PixelPlane larger(kArgb8, Size {21, 20});
    EXPECT_FALSE(FilterCore(FilterParams(), out.rect(), larger, out));
    EXPECT_EQ(contents(out), before);
}

// A false return does not always mean an untouched destination: a frame refused for its size has
// already received the source's alpha.
TEST(FilterCore, AlphaStepRunsBeforeTheSizeCheck)
{
    const Frame8 src = Reference::syntheticFrame(9, 10, true);
    PixelPlane in = planeOf(src);
    PixelPlane out(kArgb8, Size {9, 10});
    EXPECT_FALSE(FilterCore(FilterParams(), out.rect(), in, out));
    const std::vector<float> after = contents(out);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 9; ++x) {
            // Four floats per pixel with alpha first: pixel (2, 1) starts at (9 + 2) x 4 = 44, so
            // float 44 is alpha and 45 is red.
            const std::size_t at = (std::size_t(y) * 9 + x) * 4;
            EXPECT_FLOAT_EQ(after[at], src.at(x, y, 0) / 255.0f);
            EXPECT_EQ(after[at + 1], 0.0f); // colours not written
        }
}

// alphaType is the type given to the destination's channel 13, and filters is the result expected
// from FilterCore.
struct OpaqueCase
{
    int alphaType;
    bool filters;
};

// Alpha may have types that are refused for colour: -2 and -3 pass here, while -4 and 4 make the
// whole call fail.
TEST(FilterCore, SourceWithoutAlphaGivesOpaqueDestination)
{
    const Frame8 frame = Reference::syntheticFrame(16, 12);
    PixelPlane in(PixelFormat({2, 3, 4}, -1), Size {16, 12});
    setData(in, in.rect(), frame.data(), unsigned(frame.rowBytes), kArgb8);
    const OpaqueCase cases[] = {{-1, true}, {-2, true}, {-3, true}, {-4, false}, {4, false}};
    for (const OpaqueCase &c : cases) {
        SCOPED_TRACE(c.alphaType);
        PixelPlane out(PixelFormat({2, 3, 4}, -1), Size {16, 12});
        out.setChannelType(13, c.alphaType);
        EXPECT_EQ(FilterCore(FilterParams(), out.rect(), in, out), c.filters);
        if (!c.filters)
            continue;
        // Read as floats, full opacity is 1.0 for all three accepted types, so one check serves
        // them.
        const std::vector<float> after = contents(out);
        for (std::size_t i = 0; i < after.size(); i += 4)
            ASSERT_FLOAT_EQ(after[i], 1.0f) << i / 4;
    }

    // No destination alpha: the step is skipped, the colours are filtered all the same.
    PixelPlane out(PixelFormat({2, 3, 4}, -1), Size {16, 12});
    EXPECT_TRUE(FilterCore(FilterParams(), out.rect(), in, out));
    EXPECT_FALSE(out.hasChannel(13));
}

TEST(FilterCore, HugeFrameIsRefusedBeforeAnyWork)
{
    // The planes share the zero tile, so even this size costs no memory.
    PixelPlane in(kArgb8, Size {40000, 25000});
    // That is 10^9 pixels, or 4 x 10^9 bytes as a kArgb8 buffer, so the refusal has to come before
    // any such buffer is made.
    PixelPlane out(kArgb8, Size {40000, 25000});
    EXPECT_FALSE(FilterCore(FilterParams(), out.rect(), in, out));
}

} // namespace
