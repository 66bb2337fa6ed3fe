/*
 * Exercises tiled and single-run element conversion, using rounding ties to tell whether the
 * scalar or the vector form produced a given element. The layout tests convert small tiles with
 * chosen steps and row strides, all in bytes, and several also check sentinel bytes that must
 * survive. The differential tests compare the vector kernels either with a second run made while a
 * ScalarOnly object is alive, or with cvtps, a hand-written model of the float rounding.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConvertTestSupport.h"

namespace Kesto::test {
namespace {

using namespace Kesto::DataStorage;

// The scalar form turns this into 3 and the vector form into 2, so the output byte reveals which
// form handled that position.
const float kExactHalf = floatFromBits(0x3C20A0A1u); // x * 255 == 2.5f

// A 16-byte aligned buffer of n elements plus room to shift the start.
template <class T>
struct Buffer {
    // The 16 extra elements cover the worst case, single bytes: aligning can skip up to 15 of
    // them, which still leaves one spare.
    explicit Buffer(std::size_t n, T fill = T()) : storage(n + 16, fill) {}
    T *aligned()
    {
        auto p = reinterpret_cast<std::uintptr_t>(storage.data());
        // Rounds the address up to a multiple of 16: one ending in 0x08 becomes 0x17 after the
        // addition, and the mask leaves 0x10.
        return reinterpret_cast<T *>((p + 15) & ~std::uintptr_t(15));
    }
    std::vector<T> storage;
};

TEST(ElementConvert2D, ContiguousTileEqualsOneRun)
{
    Buffer<float> src(4096);
    // A tie at each seventh position exposes a difference in path between the two calls; values
    // away from a tie round alike here.
    for (int i = 0; i < 4096; ++i)
        src.aligned()[i] = (i % 7 == 0) ? kExactHalf : float(i % 300) / 256.0f;
    Buffer<std::uint8_t> flat(4096), tiled(4096);
    ASSERT_TRUE(convertElements(flat.aligned(), src.aligned(), kTypeU8, kTypeF32, 4096));
    ASSERT_TRUE(convertElements2D(tiled.aligned(), src.aligned(), kTypeU8, kTypeF32, 64, 64, 1, 4, 64, 64 * 4));
    EXPECT_TRUE(std::equal(flat.aligned(), flat.aligned() + 4096, tiled.aligned()));
}

struct MergeCase {
    const char *name;
    int srcRowStride; // bytes
    int dstRowStride;
    std::uint8_t atColumn17;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name instead of
// raw bytes.
void PrintTo(const MergeCase &c, std::ostream *os) { *os << c.name; }

class ElementConvert2DMerge : public ::testing::TestWithParam<MergeCase> {};

// Rows of 20 are merged into one run of 80 only when both sides are gap-free; then
// column 17 of row 0 falls inside the vector part, otherwise into a row's scalar tail.
TEST_P(ElementConvert2DMerge, RowsMergeOnlyWithoutGaps)
{
    const MergeCase &c = GetParam();
    Buffer<float> src(4 * 32, 0.25f);
    Buffer<std::uint8_t> dst(4 * 32 * 4, 0);
    // Merged, index 17 lies well inside a run of 80, a multiple of 16; unmerged, a row of 20
    // leaves columns 16 to 19 after its last group of 16.
    src.aligned()[17] = kExactHalf;
    ASSERT_TRUE(convertElements2D(dst.aligned(), src.aligned(), kTypeU8, kTypeF32, 20, 4, 1, 4, c.dstRowStride,
                                  c.srcRowStride));
    EXPECT_EQ(int(dst.aligned()[17]), int(c.atColumn17));
    EXPECT_EQ(int(dst.aligned()[0]), 64);
}

INSTANTIATE_TEST_SUITE_P(Table, ElementConvert2DMerge,
                         ::testing::Values(MergeCase{"GapFree", 80, 20, 2}, MergeCase{"SourceGap", 96, 20, 3},
                                           MergeCase{"DestinationGap", 80, 24, 3}),
                         [](const ::testing::TestParamInfo<MergeCase> &info) { return std::string(info.param.name); });

TEST(ElementConvert2D, StridedSideIsScalarEvenAtIndexZero)
{
    Buffer<float> src(32, 0.5f);
    src.aligned()[0] = kExactHalf;
    Buffer<std::uint8_t> dst(128, 0xEE);
    // Interleaving into every fourth byte, as when writing one channel of ARGB pixels.
    ASSERT_TRUE(convertElements2D(dst.aligned(), src.aligned(), kTypeU8, kTypeF32, 16, 2, 4, 4, 64, 64));
    EXPECT_EQ(int(dst.aligned()[0]), 3);
    // 0.5 * 255 is 127.5, a tie that both forms take to 128, so these elements check placement
    // only; the 3 at index 0 is what identifies the scalar form.
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ(int(dst.aligned()[i * 4]), 128) << i;
    for (int i = 0; i < 128; ++i) {
        if (i % 4 != 0) {
            EXPECT_EQ(int(dst.aligned()[i]), 0xEE) << i;
        }
    }
}

TEST(ElementConvert2D, DestinationRowGapIsLeftAlone)
{
    for (int dstType : {kTypeU8, kTypeU16, kTypeF32}) {
        const int size = elementSize(dstType);
        Buffer<float> src(20 * 3, 1.0f);
        Buffer<unsigned char> dst(24 * 3 * 4, 0xAB);
        ASSERT_TRUE(convertElements2D(dst.aligned(), src.aligned(), dstType, kTypeF32, 20, 3, size, 4,
                                      24 * size, 20 * 4));
        for (int r = 0; r < 3; ++r) {
            const unsigned char *row = dst.aligned() + r * 24 * size;
            EXPECT_TRUE(std::all_of(row + 20 * size, row + 24 * size, [](unsigned char b) { return b == 0xAB; }))
                << "type " << dstType << " row " << r;
            // 1.0f becomes FF bytes in the integer types and a mix of 00, 80 and 3F in f32. None
            // equals 0xAB, so a row that was not written is detected.
            EXPECT_FALSE(std::all_of(row, row + 20 * size, [](unsigned char b) { return b == 0xAB; }));
        }
    }
}

TEST(ElementConvert2D, EqualTypesCopyWithSteps)
{
    // De-interleave the second byte of four-byte pixels, then put it back.
    std::vector<std::uint8_t> argb(16 * 2 * 4);
    for (std::size_t i = 0; i < argb.size(); ++i)
        argb[i] = static_cast<std::uint8_t>(i);
    std::vector<std::uint8_t> plane(16 * 2, 0), back(argb.size(), 0);
    ASSERT_TRUE(convertElements2D(plane.data(), argb.data() + 1, kTypeU8, kTypeU8, 16, 2, 1, 4, 16, 64));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(plane[i], argb[i * 4 + 1]);
    ASSERT_TRUE(convertElements2D(back.data() + 1, plane.data(), kTypeU8, kTypeU8, 16, 2, 4, 1, 64, 16));
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], i % 4 == 1 ? argb[i] : 0) << i;

    // Opaque three-byte elements, every other one.
    std::vector<unsigned char> src(6 * 4), dst(3 * 4, 0);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<unsigned char>(100 + i);
    // A source step of 6 and row stride of 12 pick the three-byte elements at offsets 0, 6, 12 and
    // 18.
    ASSERT_TRUE(convertElements2D(dst.data(), src.data(), 3, 3, 2, 2, 3, 6, 6, 12));
    const std::vector<unsigned char> expected = {100, 101, 102, 106, 107, 108, 112, 113, 114, 118, 119, 120};
    EXPECT_EQ(dst, expected);

    // Float copies are bitwise: -0.0 stays negative when the types are equal.
    const float negZero[2] = {-0.0f, -0.0f};
    float out[2] = {1, 1};
    ASSERT_TRUE(convertElements2D(out, negZero, kTypeF32, kTypeF32, 2, 1, 4, 4, 8, 8));
    // -0.0f compares equal to 0.0f, so the sign bit has to be tested directly.
    EXPECT_TRUE(std::signbit(out[0]) && std::signbit(out[1]));
}

// Every input of both integer types, through every destination type, aligned and not:
// the vector kernels agree with the scalar form bit for bit.
template <class S>
void expectFormsAgree(int dstType)
{
    const std::size_t n = std::size_t(std::numeric_limits<S>::max()) + 1;
    const int dstSize = elementSize(dstType);
    for (int shift : {0, 1}) {
        Buffer<S> src(n + 1);
        S *s = src.aligned() + shift;
        for (std::size_t i = 0; i < n; ++i)
            s[i] = static_cast<S>(i);
        Buffer<unsigned char> vec((n + 1) * dstSize), ref((n + 1) * dstSize);
        unsigned char *v = vec.aligned() + shift * dstSize;
        unsigned char *r = ref.aligned() + shift * dstSize;
        // A failed ASSERT returns from this helper only; the calling test still goes on to its
        // next type.
        ASSERT_TRUE(convertElements(v, s, dstType, typeOf<S>(), int(n)));
        {
            // The braces limit the forced scalar form to this one call, so the next shift runs its
            // vector pass again.
            const ScalarOnly forced;
            ASSERT_TRUE(convertElements(r, s, dstType, typeOf<S>(), int(n)));
        }
        EXPECT_EQ(std::memcmp(v, r, n * dstSize), 0) << "source size " << sizeof(S) << " dst " << dstType
                                                     << " shift " << shift;
    }
}

TEST(ElementConvertDifferential, IntegerSourcesMatchScalarForm)
{
    for (int dstType : {kTypeU8, kTypeU16, kTypeF32, kTypeF64}) {
        expectFormsAgree<std::uint8_t>(dstType);
        expectFormsAgree<std::uint16_t>(dstType);
    }
}

// The f32 -> integer kernels round half to even and keep low bits (u8 after saturating
// to int16); checked against that rule written out element by element.
std::int32_t cvtps(float p)
{
    // The range test is negated so that NaN, for which comparisons are false, also takes this
    // branch. The upper bound is exclusive because 2^31 does not fit in int32.
    if (!(p >= -2147483648.0f && p < 2147483648.0f))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::nearbyint(p));
}

TEST(ElementConvertDifferential, FloatKernelsRoundHalfToEven)
{
    std::vector<float> inputs;
    for (int k = -3000; k <= 3000; ++k)
        inputs.push_back(float(k) / 1024.0f);
    for (int m = -10; m < 300; ++m) {
        inputs.push_back((float(m) + 0.5f) / 255.0f);
        inputs.push_back((float(m) + 0.5f) / 65535.0f);
    }
    // These probe the intermediate ranges: 128.5 * 255 is 32767.5, which rounds past the int16
    // maximum, and 8421504 * 255 is 2147483520, the largest float below 2^31.
    for (float f : {200.0f, 128.5f, -129.0f, 3e9f, -3e9f, 1e20f, 8421504.0f})
        inputs.push_back(f);
    inputs.push_back(std::numeric_limits<float>::quiet_NaN());
    inputs.push_back(std::numeric_limits<float>::infinity());
    // A multiple of 16 leaves no remainder for a scalar tail, whose ties would not match cvtps.
    while (inputs.size() % 16 != 0)
        inputs.push_back(0.75f);
    const std::size_t n = inputs.size();

    for (int shift : {0, 1}) {
        Buffer<float> src(n + 1);
        std::copy(inputs.begin(), inputs.end(), src.aligned() + shift);
        Buffer<std::uint8_t> u8(n + 1);
        Buffer<std::uint16_t> u16(n + 1);
        ASSERT_TRUE(convertElements(u8.aligned() + shift, src.aligned() + shift, kTypeU8, kTypeF32, int(n)));
        ASSERT_TRUE(convertElements(u16.aligned() + shift, src.aligned() + shift, kTypeU16, kTypeF32, int(n)));
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t r8 = cvtps(inputs[i] * 255.0f);
            // For 200 the product 51000 is clamped to 32767, whose low byte is 255; without the
            // clamp it would be 56.
            const std::int32_t sat = std::clamp<std::int32_t>(r8, -32768, 32767);
            EXPECT_EQ(int(u8.aligned()[shift + i]), int(static_cast<std::uint8_t>(sat))) << inputs[i];
            // There is no int16 step for u16: 200 gives 13107000, and its low 16 bits are 65336.
            const std::int32_t r16 = cvtps(inputs[i] * 65535.0f);
            EXPECT_EQ(int(u16.aligned()[shift + i]), int(static_cast<std::uint16_t>(r16))) << inputs[i];
        }
    }
}

} // namespace
} // namespace Kesto::test
