/*
 * Tests the conversion between host images and the server's wire buffer, first for single samples
 * and then for windows of an image. The wire holds four bytes per pixel in the order alpha, red,
 * green, blue, and its rows run from the highest y downward. Most window tests fill a host image,
 * pack it and compare the wire bytes, then unpack into an image of known content to see which
 * bytes were written.
 */
#include "tests/ofx/ImageSamples.h"
#include "tools/ofx_test_host/TestHost.h"

#include "ofx/PixelPack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Kesto::OFX;
using namespace Kesto::OFXTest;
using testing::ElementsAre;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint8_t kUntouched = 0xAB;

// The result refers to the image's own memory, which is why unpacking into it changes the Image
// passed in.
HostImage hostImage(Image& image)
{
    return HostImage{image.data(), image.rowBytes(), image.spec().bounds};
}

// A byte for every pixel and channel (c: 0 R, 1 G, 2 B, 3 A).
uint8_t pattern(int x, int y, int c)
{
    // The sum wraps at 256: x = -2, y = 8, c = 3 gives 277, stored as 21. Each factor differs, so
    // a shift by one pixel, row or channel gives another byte.
    return uint8_t(x * 7 + y * 13 + c * 29 + 100);
}

} // namespace

TEST(PixelPack, SamplesConvertExactly)
{
    EXPECT_EQ(pack_sample(uint8_t(128)), 128);
    // The expected bytes are in / 257 rounded to nearest: 128 / 257 is just below one half and
    // gives 0, 129 / 257 is just above and gives 1.
    struct ShortRow {
        uint16_t in;
        uint8_t wire;
    } shorts[] = {{65535, 255}, {32768, 128}, {0, 0}, {128, 0}, {129, 1}};
    for (const ShortRow& row : shorts)
        EXPECT_EQ(pack_sample(row.in), row.wire) << row.in;
    // Values outside 0 to 1 are clamped, infinities included, and NaN becomes 0. The 0.5 row gives
    // 127.5, which goes up to 128.
    struct FloatRow {
        float in;
        uint8_t wire;
    } floats[] = {{1.5f, 255},        {-0.2f, 0},  {0.5f, 128}, {1.0f, 255},  {0.0f, 0},
                  {std::nanf(""), 0}, {kInf, 255}, {-kInf, 0},  {1e30f, 255}, {-1e30f, 0}};
    for (const FloatRow& row : floats)
        EXPECT_EQ(pack_sample(row.in), row.wire) << row.in;

    EXPECT_EQ(unpack_sample<uint8_t>(200), 200);
    EXPECT_EQ(unpack_sample<uint16_t>(255), 65535);
    EXPECT_EQ(unpack_sample<uint16_t>(128), 32896);
    EXPECT_EQ(unpack_sample<float>(128), 128 / 255.0f);
    EXPECT_NEAR(unpack_sample<float>(128), 0.50196, 1e-5);
    // Every byte survives the trip through each depth.
    for (int v = 0; v < 256; ++v) {
        // The counter is an int, hence the casts: a uint8_t would wrap from 255 to 0 and the loop
        // would not end.
        EXPECT_EQ(pack_sample(unpack_sample<uint16_t>(uint8_t(v))), v);
        EXPECT_EQ(pack_sample(unpack_sample<float>(uint8_t(v))), v);
    }
}

TEST(PixelPack, AlphaOnTheWire)
{
    ImageSpec rgba;
    rgba.bounds = {0, 0, 1, 1};
    Image withAlpha(rgba);
    uint8_t* p = withAlpha.pixel(0, 0);
    p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 128;
    uint8_t wire[4] = {};
    ASSERT_TRUE(packImageToWire(hostImage(withAlpha), rgba.bounds, kOfxBitDepthByte, true, wire));
    EXPECT_THAT(wire, ElementsAre(128, 10, 20, 30));

    ImageSpec rgb = rgba;
    rgb.components = kOfxImageComponentRGB;
    Image noAlpha(rgb);
    std::memcpy(noAlpha.pixel(0, 0), p, 3);
    ASSERT_TRUE(packImageToWire(hostImage(noAlpha), rgb.bounds, kOfxBitDepthByte, false, wire));
    // An image without alpha is sent as opaque. The buffer still held 128 in its first byte, so
    // the 255 proves that the byte is written.
    EXPECT_THAT(wire, ElementsAre(255, 10, 20, 30));

    // Back into RGB: the alpha is dropped and the byte after the pixel is not written.
    noAlpha.memory().assign(noAlpha.memory().size(), kUntouched);
    const uint8_t back[4] = {7, 1, 2, 3};
    ASSERT_TRUE(unpackWireToImage(hostImage(noAlpha), rgb.bounds, kOfxBitDepthByte, false, back));
    // The memory is one byte longer than the 3-byte pixel, so a fourth channel written by mistake
    // would replace the filler.
    EXPECT_THAT(noAlpha.memory(), ElementsAre(1, 2, 3, kUntouched));
}

TEST(PixelPack, UnsupportedDepthIsRefused)
{
    ImageSpec spec;
    spec.bounds = {0, 0, 1, 1};
    Image image(spec);
    uint8_t wire[4] = {1, 2, 3, 4};
    EXPECT_FALSE(packImageToWire(hostImage(image), spec.bounds, "OfxBitDepthHalf", true, wire));
    EXPECT_FALSE(unpackWireToImage(hostImage(image), spec.bounds, "OfxBitDepthHalf", true, wire));
    // A refused depth must also leave the destination as it was.
    EXPECT_THAT(wire, ElementsAre(1, 2, 3, 4));
}

// Every layout, with bounds away from the origin, padded rows and rows that go downward
// in memory: the top row of the window comes first, and nothing outside it is touched.
TEST(PixelPack, GeometryOfEveryLayout)
{
    const OfxRectI bounds{-3, 7, 4, 12};
    // Upper limits are exclusive, so this is 5 by 3 pixels inside an image of 7 by 5, with one
    // pixel left free on every side to catch stray writes.
    const OfxRectI window{-2, 8, 3, 11};
    const int width = window.x2 - window.x1;
    const int height = window.y2 - window.y1;
    for (const char* depth : {kOfxBitDepthByte, kOfxBitDepthShort, kOfxBitDepthFloat}) {
        for (const char* components : {kOfxImageComponentRGB, kOfxImageComponentRGBA}) {
            // A padding of 13 makes the row length odd for the two wider depths, so some rows
            // start at addresses not aligned for their samples.
            for (int padding : {0, 13, 16}) {
                for (bool negative : {false, true}) {
                    ImageSpec spec{bounds, depth, components, padding, negative};
                    const bool alpha = samples_of(spec) == 4;
                    SCOPED_TRACE(std::string(depth) + " " + components + " pad " + std::to_string(padding) +
                                 (negative ? " negative" : ""));
                    Image source(spec);
                    for (int y = bounds.y1; y < bounds.y2; ++y)
                        for (int x = bounds.x1; x < bounds.x2; ++x)
                            for (int c = 0; c < samples_of(spec); ++c)
                                put_sample(source, x, y, c, pattern(x, y, c));
                    std::vector<uint8_t> wire(size_t(width) * height * 4, 0);
                    ASSERT_TRUE(packImageToWire(hostImage(source), window, depth, alpha, wire.data()));
                    for (int r = 0; r < height; ++r) {
                        // Wire row 0 is y = 10 and wire row 2 is y = 8, whichever way the rows lie
                        // in memory.
                        const int y = window.y2 - 1 - r;
                        for (int i = 0; i < width; ++i) {
                            const int x = window.x1 + i;
                            // Wire rows have no padding: row 1, column 2 starts at (1 * 5 + 2) * 4
                            // = 28.
                            const uint8_t* w = &wire[(size_t(r) * width + i) * 4];
                            ASSERT_EQ(w[0], alpha ? pattern(x, y, 3) : 255) << x << "," << y;
                            ASSERT_EQ(w[1], pattern(x, y, 0)) << x << "," << y;
                            ASSERT_EQ(w[2], pattern(x, y, 1));
                            ASSERT_EQ(w[3], pattern(x, y, 2));
                        }
                    }

                    Image output(spec);
                    output.memory().assign(output.memory().size(), kUntouched);
                    const std::vector<uint8_t> before = output.memory();
                    ASSERT_TRUE(unpackWireToImage(hostImage(output), window, depth, alpha, wire.data()));
                    // Compare byte by byte: pixels of the window changed, every other
                    // byte (outside pixels, row padding) is as it was.
                    Image expected(spec);
                    // Both images have the same spec, so their memory has the same layout and can
                    // be compared as a whole.
                    expected.memory() = before;
                    for (int y = window.y1; y < window.y2; ++y)
                        for (int x = window.x1; x < window.x2; ++x)
                            for (int c = 0; c < samples_of(spec); ++c)
                                put_sample(expected, x, y, c, pattern(x, y, c));
                    ASSERT_EQ(output.memory(), expected.memory());
                    // Reads the window's top left red sample as a number: the pattern there is
                    // 216, so a 16-bit image must hold 216 * 257 = 55512.
                    EXPECT_EQ(get_sample(output, window.x1, window.y2 - 1, 0),
                              converted(depth, pattern(window.x1, window.y2 - 1, 0)));
                }
            }
        }
    }
}

// A window reaching beyond the image reads and writes only inside its bounds.
TEST(PixelPack, WindowBeyondTheBounds)
{
    ImageSpec spec;
    spec.bounds = {0, 0, 2, 2};
    spec.depth = kOfxBitDepthShort;
    Image image(spec);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
                put_sample(image, x, y, c, uint8_t(1 + x + 2 * y));
    // One pixel larger than the image on every side, so the wire is 4 by 4 with the image in its
    // middle.
    const OfxRectI window{-1, -1, 3, 3};
    std::vector<uint8_t> wire(4 * 4 * 4, 0);
    ASSERT_TRUE(packImageToWire(hostImage(image), window, spec.depth, true, wire.data()));
    // Wire row 0 is host row 2, outside the image: all zero. Row 1 is host row 1.
    EXPECT_THAT(std::vector<uint8_t>(wire.begin(), wire.begin() + 16), testing::Each(0));
    // The pixels at x = 0 and 1 of host row 1 hold 3 and 4; the columns left and right of them are
    // outside and stay zero.
    EXPECT_THAT(std::vector<uint8_t>(wire.begin() + 16, wire.begin() + 32),
                ElementsAre(0, 0, 0, 0, 3, 3, 3, 3, 4, 4, 4, 4, 0, 0, 0, 0));

    std::fill(wire.begin(), wire.end(), 200);
    ASSERT_TRUE(unpackWireToImage(hostImage(image), window, spec.depth, true, wire.data()));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(get_sample(image, x, y, 0), 200 * 257);
    // Both bytes of 200 * 257 are 200, so a write past the end could not pass for the zero
    // expected here.
    EXPECT_EQ(image.memory().back(), 0) << "the byte after the image";
}
