/*
 * Applies film grain to planes and compares both the changed pixels and the noise field left in
 * the WorkArea with a reference. Each call fills grainChannel at the frame's size, and the tests
 * read it back after the call as the field that was used. Further cases check fixed noise values,
 * finite results for turned grain, and planes whose format the grain must leave alone.
 */
#include "DeformTestSupport.h"
#include "imaging/datastorage/DataChannel.h"
#include "imaging/effect/Grain.h"
#include "imaging/effect/WorkArea.h"
#include "reference/ReferenceGrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Kesto;
using Kesto::DataStorage::PixelPlane;
using Kesto::Reference::Planes;

namespace {

std::vector<float> grainChannelValues(const WorkArea &area)
{
    const DataStorage::DataChannel &channel = area.grainChannel;
    EXPECT_EQ(channel.type(), DataStorage::kTypeF32);
    std::vector<float> values(std::size_t(channel.width()) * channel.height());
    // The rows are packed without padding, so the row length in bytes is the width times the size
    // of a float.
    DataStorage::getData(channel, channel.rect(), values.data(),
                         unsigned(channel.width() * sizeof(float)));
    return values;
}

} // namespace

TEST(GrainPlaneTest, MatchesTheReferenceAtAnyThreadCountAndLeavesCopiesAlone)
{
    struct Case
    {
        int w, h, amount, smooth, angle;
    };
    // Sizes from 1 x 1 up to frames that are no multiple of 64, with a negative amount and a
    // negative angle among them.
    const Case cases[] = {
        {130, 70, 100, 0, 0},     {64, 64, 35, 80, 225}, {1, 1, 100, 0, 0},
        {97, 200, -100, 20, -90}, {10, 10, 60, 40, 135},
    };
    for (const Case &c : cases) {
        const Planes src = Testing::busyPlanes(c.w, c.h);
        const std::vector<float> field = Reference::grainField(c.w, c.h, c.smooth, c.angle);
        const Planes expected = Reference::applyGrain(src, field, c.amount);
        for (int threads : {1, 8}) {
            // The guard lives for one pass of the loop, so each thread count is set afresh and
            // does not leak into later tests.
            const Testing::ThreadCountGuard guard(threads);
            WorkArea area;
            PixelPlane plane = Testing::planeFrom(src, c.w, c.h);
            // Made before the grain runs: changing the plane must not reach an existing copy, even
            // if the two share pixel data until then.
            const PixelPlane copy(plane);
            applyGrain(area, plane, c.amount, c.smooth, c.angle);
            ASSERT_EQ(Testing::planesOf(plane), expected)
                << c.w << 'x' << c.h << " threads " << threads;
            ASSERT_EQ(Testing::planesOf(copy), src);
            ASSERT_EQ(grainChannelValues(area), field);
        }
    }
}

// The channel keeps the field of the last frame, and follows the frame's size.
TEST(GrainPlaneTest, GrainChannelHoldsTheFieldOfEachFrame)
{
    WorkArea area;
    EXPECT_EQ(area.grainChannel.tileCount(), 0);

    PixelPlane first = Testing::planeFrom(Testing::busyPlanes(90, 70), 90, 70);
    applyGrain(area, first, 50, 0, 0);
    EXPECT_EQ(area.grainChannel.size(), (Size {90, 70}));
    std::vector<float> values = grainChannelValues(area);
    // Row 0 of the unsmoothed field is the generator's sequence from x = 0.
    EXPECT_NEAR(values[0], -0.9976805932798242, 1e-6);
    EXPECT_NEAR(values[1], -0.5288552507095554, 1e-6);
    EXPECT_NEAR(values[2], 0.29630420850245676, 1e-6);

    // The planar entry keeps its field there too.
    Planes second = Testing::busyPlanes(150, 40);
    // The pointers refer to the vectors in second, so these planes are changed in place and must
    // stay alive during the call.
    std::uint8_t *rgb[3] = {second[0].data(), second[1].data(), second[2].data()};
    ASSERT_TRUE(applyGrainBuffers(area, rgb, 150, 40, 50, 70, 30));
    EXPECT_EQ(area.grainChannel.size(), (Size {150, 40}));
    values = grainChannelValues(area);
    float largest = 0.0f;
    for (float v : values)
        largest = std::max(largest, std::fabs(v));
    // The smoothed field is scaled until its largest magnitude is 1. The amount of 50 is no input
    // of the reference field, so it must not show in the stored values.
    EXPECT_NEAR(largest, 1.0f, 1e-6f);
    EXPECT_EQ(values, Reference::grainField(150, 40, 70, 30));
}

// Frames whose turn reaches the last row or column of the square: the field stays finite and
// within [-1, 1] after normalisation, and the frame stays 8-bit.
TEST(GrainPlaneTest, TurnedGrainOfOddFramesStaysFinite)
{
    struct Case
    {
        int w, h;
    };
    for (const Case c : {Case {10, 10}, Case {834, 822}}) {
        for (int angle : {225, 135}) {
            WorkArea area;
            PixelPlane plane = Testing::planeFrom(Testing::busyPlanes(c.w, c.h), c.w, c.h);
            applyGrain(area, plane, 100, 50, angle);
            for (float v : grainChannelValues(area)) {
                // Finiteness is checked on its own first, so that a NaN or infinity is reported as
                // such.
                ASSERT_TRUE(std::isfinite(v)) << c.w << ' ' << angle;
                ASSERT_LE(std::fabs(v), 1.0f);
            }
        }
    }
}

TEST(GrainPlaneTest, PlanesWithoutEightBitColourAreLeftUnchanged)
{
    WorkArea area;
    // Float colour channels have the right ids but the wrong type, so all three must stay equal to
    // the copy.
    PixelPlane floats(DataStorage::PixelFormat({2, 3, 4}, DataStorage::kTypeF32), Size {40, 40});
    const PixelPlane before(floats);
    applyGrain(area, floats, 100, 0, 0);
    for (int id : {2, 3, 4})
        EXPECT_EQ(floats.channel(id), before.channel(id));

    PixelPlane noGreen(DataStorage::PixelFormat({2, 4}, DataStorage::kTypeU8), Size {40, 40});
    applyGrain(area, noGreen, 100, 0, 0);
    // The missing green channel must not be created as a side effect of the call.
    EXPECT_FALSE(noGreen.hasChannel(3));
}
