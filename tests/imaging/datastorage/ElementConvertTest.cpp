/*
 * Pins down the exact results of converting single elements, and the handling of opaque, invalid
 * and empty requests. Value tests go through convertOne, which takes the source type from its
 * argument and the form to use as a parameter, so tables can state where the scalar and vector
 * forms agree or differ. Failure tests call convertElements and convertElements2D directly, with a
 * sentinel-filled destination and a LogCapture created before the call, then check the return
 * value, the untouched bytes and the logged lines.
 */
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConvertTestSupport.h"
#include "imaging/datastorage/CpuFeatures.h"

namespace Kesto::test {
namespace {

using namespace Kesto::DataStorage;

TEST(ElementConvertTypes, CodesAndSizes)
{
    EXPECT_EQ(elementSize(kTypeU8), 1);
    EXPECT_EQ(elementSize(kTypeU16), 2);
    EXPECT_EQ(elementSize(kTypeF32), 4);
    EXPECT_EQ(elementSize(kTypeF64), 8);
    // A positive code up to 255 is its own element size in bytes, while size 0 marks an invalid
    // code, including 256 just past that range.
    EXPECT_EQ(elementSize(1), 1);
    EXPECT_EQ(elementSize(12), 12);
    EXPECT_EQ(elementSize(255), 255);
    for (int bad : {0, -5, -33, 256, INT_MIN, INT_MAX})
        EXPECT_EQ(elementSize(bad), 0) << bad;
    EXPECT_EQ(cpuSupportsSimdLevel(), 1);
}

// The scalar column is the low byte of x * 255 + 0.5 truncated; the vector column is the low byte
// after rounding half to even and saturating to int16. For 1.5 the product is 382.5: the scalar
// form truncates 383 and keeps 127, the vector form rounds to 382 and keeps 126.
struct F32ToU8Case {
    const char *name;
    float input;
    std::uint8_t scalar;
    std::uint8_t vector;
};

void PrintTo(const F32ToU8Case &c, std::ostream *os) { *os << c.name; }

class ElementConvertF32ToU8 : public ::testing::TestWithParam<F32ToU8Case> {};

TEST_P(ElementConvertF32ToU8, ScalarAndVectorForms)
{
    const F32ToU8Case &c = GetParam();
    EXPECT_EQ(int(convertOne<std::uint8_t>(c.input, Form::Scalar)), int(c.scalar));
    EXPECT_EQ(int(convertOne<std::uint8_t>(c.input, Form::Vector)), int(c.vector));
    // While this object lives, even a request for the vector form must give the scalar result, so
    // it has to come after the genuine vector check.
    const ScalarOnly forced;
    EXPECT_EQ(int(convertOne<std::uint8_t>(c.input, Form::Vector)), int(c.scalar));
}

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// For -0.003 the product is -0.765: adding 0.5 and truncating gives 0, but rounding gives -1,
// whose low byte is 255. For 200 the product is 51000, which wraps to 56 in the scalar form. NaN,
// infinities and products beyond int32 give 0 in both.
INSTANTIATE_TEST_SUITE_P(
    Table, ElementConvertF32ToU8,
    ::testing::Values(F32ToU8Case{"Half", 0.5f, 128, 128}, F32ToU8Case{"One", 1.0f, 255, 255},
                      F32ToU8Case{"Zero", 0.0f, 0, 0},
                      // x * 255 is exactly 2.5: truncation of 3.0 against round-half-even.
                      F32ToU8Case{"ExactHalfProduct", floatFromBits(0x3C20A0A1u), 3, 2},
                      F32ToU8Case{"SlightlyNegative", -0.003f, 0, 255},
                      F32ToU8Case{"AboveOneWraps", 1.2f, 50, 50}, F32ToU8Case{"OneAndAHalf", 1.5f, 127, 126},
                      // Products above 32767 saturate in the vector form.
                      F32ToU8Case{"AboveInt16", 200.0f, 56, 255},
                      F32ToU8Case{"NaN", kNan, 0, 0}, F32ToU8Case{"PlusInf", kInf, 0, 0},
                      F32ToU8Case{"MinusInf", -kInf, 0, 0}, F32ToU8Case{"Huge", 3e9f, 0, 0},
                      F32ToU8Case{"HugeNegative", -3e9f, 0, 0}),
    [](const ::testing::TestParamInfo<F32ToU8Case> &info) { return std::string(info.param.name); });

TEST(ElementConvertIntegers, U16ToU8AndU8ToU16InBothForms)
{
    // The pairs straddle the points where the output steps up, which lie 257 apart: 130, then 387,
    // and finally 130 + 254 * 257 = 65408. Note that 129 still gives 0.
    const struct {
        std::uint16_t in;
        std::uint8_t out;
    } down[] = {{0, 0}, {129, 0}, {130, 1}, {386, 1}, {387, 2}, {65407, 254}, {65408, 255}, {65535, 255}};
    for (const auto &c : down) {
        EXPECT_EQ(int(convertOne<std::uint8_t>(c.in, Form::Scalar)), c.out) << c.in;
        EXPECT_EQ(int(convertOne<std::uint8_t>(c.in, Form::Vector)), c.out) << c.in;
    }
    // Widening multiplies by 257, which repeats the byte: 128 is 0x80 and becomes 0x8080, or
    // 32896. This maps 255 exactly onto 65535.
    const struct {
        std::uint8_t in;
        std::uint16_t out;
    } up[] = {{0, 0}, {1, 257}, {128, 32896}, {255, 65535}};
    for (const auto &c : up) {
        EXPECT_EQ(convertOne<std::uint16_t>(c.in, Form::Scalar), c.out) << int(c.in);
        EXPECT_EQ(convertOne<std::uint16_t>(c.in, Form::Vector), c.out) << int(c.in);
    }
}

TEST(ElementConvertBits, IntegerToFloatMultipliesByTheNearestReciprocal)
{
    for (Form form : {Form::Vector, Form::Scalar}) {
        // Division would give ...C1 and ...81.
        EXPECT_EQ(bitsOf(convertOne<float>(std::uint8_t(3), form)), 0x3C40C0C2u);
        // Comparing bits is deliberate, since multiplying by the reciprocal and dividing differ
        // only in the last place.
        EXPECT_EQ(bitsOf(convertOne<float>(std::uint16_t(257), form)), 0x3B808080u);
        EXPECT_EQ(convertOne<float>(std::uint8_t(255), form), 1.0f);
        EXPECT_EQ(convertOne<float>(std::uint16_t(65535), form), 1.0f);
        EXPECT_EQ(convertOne<double>(std::uint16_t(65535), form), 1.0);
        EXPECT_EQ(convertOne<double>(std::uint8_t(255), form), 1.0);
        EXPECT_EQ(convertOne<double>(std::uint8_t(3), form), 3 * 0.00392156862745098);
    }
}

TEST(ElementConvertBits, FloatToFloatClearsNegativeZeroAndPassesSpecials)
{
    for (Form form : {Form::Vector, Form::Scalar}) {
        // Bits are compared because -0.0 == 0.0 would hide a surviving sign. Clearing it applies
        // to conversions between float types; an equal-type copy keeps it.
        EXPECT_EQ(bitsOf(convertOne<double>(-0.0f, form)), 0u);
        EXPECT_EQ(bitsOf(convertOne<float>(-0.0, form)), 0u);
        EXPECT_TRUE(std::isnan(convertOne<double>(kNan, form)));
        EXPECT_TRUE(std::isnan(convertOne<float>(double(kNan), form)));
        EXPECT_EQ(convertOne<double>(-kInf, form), -double(kInf));
        EXPECT_EQ(convertOne<float>(1e300, form), kInf);
        EXPECT_EQ(convertOne<float>(0.1, form), 0.1f);
        // Widening is exact, so the result is the double value of 0.1f, which is not the double
        // 0.1.
        EXPECT_EQ(convertOne<double>(0.1f, form), double(0.1f));
    }
}

// The vector form follows the same rule for f64 sources, without half-to-even rounding or int16
// saturation: 1.2 gives 306.5, which truncates to 306 and wraps to 50.
TEST(ElementConvertBits, Float64ToIntegerTruncatesAfterAddingAHalf)
{
    EXPECT_EQ(int(convertOne<std::uint8_t>(2.5 / 255, Form::Scalar)), 3);
    EXPECT_EQ(int(convertOne<std::uint8_t>(1.2, Form::Vector)), 50);
    EXPECT_EQ(int(convertOne<std::uint8_t>(-1.0, Form::Vector)), 2); // -254.5 truncates to -254
    EXPECT_EQ(convertOne<std::uint16_t>(0.5, Form::Vector), 32768);
    EXPECT_EQ(convertOne<std::uint16_t>(2.0, Form::Vector), 65534); // 131070 wraps
}

// Holds finite values too: 3e9 is already beyond int32 before scaling, and must give 0 like NaN
// and the infinities instead of clamping to the type's maximum.
struct NonFiniteCase {
    const char *name;
    double value;
};

void PrintTo(const NonFiniteCase &c, std::ostream *os) { *os << c.name; }

class ElementConvertNonFinite : public ::testing::TestWithParam<NonFiniteCase> {};

TEST_P(ElementConvertNonFinite, GivesZeroInEveryForm)
{
    const double v = GetParam().value;
    for (Form form : {Form::Vector, Form::Scalar}) {
        EXPECT_EQ(int(convertOne<std::uint8_t>(float(v), form)), 0);
        EXPECT_EQ(int(convertOne<std::uint16_t>(float(v), form)), 0);
        EXPECT_EQ(int(convertOne<std::uint8_t>(v, form)), 0);
        EXPECT_EQ(int(convertOne<std::uint16_t>(v, form)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ElementConvertNonFinite,
                         ::testing::Values(NonFiniteCase{"NaN", std::nan("")},
                                           NonFiniteCase{"PlusInf", HUGE_VAL},
                                           NonFiniteCase{"MinusInf", -HUGE_VAL},
                                           NonFiniteCase{"Huge", 3e9}, NonFiniteCase{"HugeNegative", -3e9}),
                         [](const ::testing::TestParamInfo<NonFiniteCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(ElementConvertOpaque, EqualCodesCopyAndMixedCodesFail)
{
    // Three 12-byte elements fill 36 bytes; the five left over keep their 0xEE fill and would show
    // an overrun.
    std::vector<unsigned char> src(12 * 3 + 5), dst(12 * 3 + 5, 0xEE);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<unsigned char>(i * 7 + 1);
    ASSERT_TRUE(convertElements(dst.data(), src.data(), 12, 12, 3));
    EXPECT_TRUE(std::equal(src.begin(), src.begin() + 36, dst.begin()));
    EXPECT_TRUE(std::all_of(dst.begin() + 36, dst.end(), [](unsigned char b) { return b == 0xEE; }));

    const LogCapture log;
    float out[4] = {9, 9, 9, 9};
    const std::uint32_t in[4] = {1, 2, 3, 4};
    // Both codes describe four-byte elements, yet equal size is not enough: an opaque element
    // converts only to its own code. The expected message names the source first, although the
    // destination comes first in the call.
    EXPECT_FALSE(convertElements(out, in, kTypeF32, 4, 4));
    for (float f : out)
        EXPECT_EQ(f, 9.0f);
    ASSERT_EQ(LogCapture::lines().size(), 1u);
    EXPECT_EQ(LogCapture::lines()[0].type, QtCriticalMsg);
    EXPECT_EQ(LogCapture::lines()[0].category, "lib.ds");
    EXPECT_EQ(LogCapture::lines()[0].message, "can't convert memory for src type: 4, dst type: -3\n");
}

struct BadCodeCase {
    const char *name;
    int dstType;
    int srcType;
};

void PrintTo(const BadCodeCase &c, std::ostream *os) { *os << c.name; }

class ElementConvertBadCodes : public ::testing::TestWithParam<BadCodeCase> {};

// Runs each pair through the 1D and 2D entry points, which must report identically. The 2D call
// has two rows but may log only one line, so the failure is not repeated per row.
TEST_P(ElementConvertBadCodes, FailWithoutWritingAndLogOnce)
{
    const BadCodeCase &c = GetParam();
    const std::string expected = "can't convert memory for src type: " + std::to_string(c.srcType)
                                 + ", dst type: " + std::to_string(c.dstType) + "\n";
    unsigned char src[64] = {1, 2, 3};
    unsigned char dst[64];
    for (bool twoD : {false, true}) {
        // Refilled on each pass, so that a write made by the 1D call cannot affect the verdict on
        // the 2D call.
        std::memset(dst, 0xCD, sizeof dst);
        const LogCapture log;
        const bool ok = twoD ? convertElements2D(dst, src, c.dstType, c.srcType, 4, 2, 1, 1, 4, 4)
                             : convertElements(dst, src, c.dstType, c.srcType, 8);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(std::all_of(std::begin(dst), std::end(dst), [](unsigned char b) { return b == 0xCD; }));
        // This stops the test before the index below could read past an empty list.
        ASSERT_EQ(LogCapture::lines().size(), 1u);
        EXPECT_EQ(LogCapture::lines()[0].type, QtCriticalMsg);
        EXPECT_EQ(LogCapture::lines()[0].message, expected);
    }
}

// BothZero and Both256 show that equal codes do not make an invalid code copyable. OpaqueToU8
// pairs two one-byte elements and still fails because the codes differ.
INSTANTIATE_TEST_SUITE_P(
    Table, ElementConvertBadCodes,
    ::testing::Values(BadCodeCase{"DstZero", 0, kTypeU8}, BadCodeCase{"SrcZero", kTypeU8, 0},
                      BadCodeCase{"DstMinus5", -5, kTypeU8}, BadCodeCase{"SrcMinus5", kTypeU8, -5},
                      BadCodeCase{"Dst256", 256, kTypeU8}, BadCodeCase{"Src256", kTypeU8, 256},
                      BadCodeCase{"DstIntMin", INT_MIN, kTypeU8}, BadCodeCase{"SrcIntMin", kTypeU8, INT_MIN},
                      BadCodeCase{"BothZero", 0, 0}, BadCodeCase{"Both256", 256, 256},
                      BadCodeCase{"OpaqueToU8", kTypeU8, 1}, BadCodeCase{"OpaqueSizesDiffer", 2, 3}),
    [](const ::testing::TestParamInfo<BadCodeCase> &info) { return std::string(info.param.name); });

struct EmptyCase {
    const char *name;
    int count; // 1D when width is 0
    int width;
    int rows;
};

void PrintTo(const EmptyCase &c, std::ostream *os) { *os << c.name; }

class ElementConvertEmpty : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(ElementConvertEmpty, SucceedsWithoutWriting)
{
    const EmptyCase &c = GetParam();
    // A stray write would show, because 0.5f converts to 128 and the sentinel is 0xCD, or 205.
    const float src[32] = {0.5f, 0.5f, 0.5f, 0.5f};
    unsigned char dst[32];
    std::memset(dst, 0xCD, sizeof dst);
    const LogCapture log;
    // The 1D call is chosen only when width and rows are both 0, so WidthZero, with two rows,
    // still reaches the 2D function.
    const bool ok = c.width == 0 && c.rows == 0
                        ? convertElements(dst, src, kTypeU8, kTypeF32, c.count)
                        : convertElements2D(dst, src, kTypeU8, kTypeF32, c.width, c.rows, 1, 4, 4, 16);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::all_of(std::begin(dst), std::end(dst), [](unsigned char b) { return b == 0xCD; }));
    // Empty and negative extents count as success, so unlike bad codes they must leave the log
    // empty.
    EXPECT_TRUE(LogCapture::lines().empty());
}

// INT_MIN is included because negating it, or multiplying it by an element size, would overflow an
// int.
INSTANTIATE_TEST_SUITE_P(Table, ElementConvertEmpty,
                         ::testing::Values(EmptyCase{"CountZero", 0, 0, 0}, EmptyCase{"CountNegative", -5, 0, 0},
                                           EmptyCase{"CountIntMin", INT_MIN, 0, 0},
                                           EmptyCase{"WidthZero", 0, 0, 2}, EmptyCase{"RowsZero", 0, 4, 0},
                                           EmptyCase{"WidthNegative", 0, -3, 2},
                                           EmptyCase{"RowsNegative", 0, 4, -1}),
                         [](const ::testing::TestParamInfo<EmptyCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace Kesto::test
