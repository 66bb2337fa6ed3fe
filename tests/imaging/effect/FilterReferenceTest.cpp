// The effect against its literal reading on a 1920 x 1080 synthetic frame: at most 0.5 % of
// the 8-bit samples different at all, and none by more than 3 levels (1 with the default
// record). The box means of both are exact sums rounded once, so in practice the frames
// agree to the bit; the bounds leave room for the last bit of a mean whose samples are too
// small for an exact sum.

#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/applyFilter.h"
#include "reference/EffectRecords.h"
#include "reference/ReferencePipeline.h"
#include "reference/SyntheticFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

using namespace Kesto;
using Kesto::Reference::strongRecord;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer builds check the memory use, which a smaller frame shows as well.
constexpr int kWidth = 320;
constexpr int kHeight = 180;
#else
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
#endif

struct Agreement
{
    std::size_t samples = 0;
    std::size_t different = 0; // by any amount
    std::size_t beyondOne = 0; // by more than one level
    int worst = 0;
};

Agreement compare(const FilterParams &p)
{
    const Reference::Frame8 src = Reference::syntheticFrame(kWidth, kHeight, true);
    Reference::Frame8 out = Reference::flatFrame(kWidth, kHeight, 0, 0, 0, 0);
    EXPECT_TRUE(
        applyFilter(kWidth, kHeight, src.data(), src.rowBytes, out.data(), out.rowBytes, p));
    const Reference::Frame8 expected = Reference::filterFrame(src, p);

    Agreement a;
    a.samples = out.bytes.size();
    int shown = 0;
    for (std::size_t i = 0; i < out.bytes.size(); ++i) {
        const int d = std::abs(int(out.bytes[i]) - int(expected.bytes[i]));
        a.different += d != 0;
        a.beyondOne += d > 1;
        a.worst = std::max(a.worst, d);
        if (d > 1 && shown++ < 5) {
            const std::size_t pixel = i / 4;
            std::cout << "(" << pixel % kWidth << ", " << pixel / kWidth << ") sample " << i % 4
                      << ": " << int(out.bytes[i]) << " against " << int(expected.bytes[i]) << "\n";
        }
    }
    std::cout << a.different << " of " << a.samples << " samples differ, " << a.beyondOne
              << " by more than one level (at most " << a.worst << ")\n";
    return a;
}

TEST(FilterReference, DefaultRecord)
{
    const Agreement a = compare(FilterParams());
    EXPECT_LE(double(a.different), 0.005 * double(a.samples));
    EXPECT_LE(a.worst, 1);
}

// At full strength a last-bit difference before the 8-bit stage grows: sharpen 10 and the
// two dark levels multiply it, and colorize, saturation and the hue shifts act on hue,
// which a one-level change moves a long way for a pixel near grey. So a sample that
// differs by one level at the 8-bit stage may end several levels apart; none may end more
// than 3 apart, and such samples stay rare.
TEST(FilterReference, StrongRecord)
{
    const Agreement a = compare(strongRecord());
    EXPECT_LE(double(a.different), 0.005 * double(a.samples));
    EXPECT_LE(double(a.beyondOne), 0.0001 * double(a.samples));
    EXPECT_LE(a.worst, 3);
}

TEST(FilterReference, FullFrameDoesNotDependOnTheThreadCount)
{
    const Reference::Frame8 src = Reference::syntheticFrame(kWidth, kHeight);
    std::vector<std::uint8_t> first;
    for (int threads : {1, 2, 8}) {
        setEffectThreadCountForTesting(threads);
        Reference::Frame8 out = Reference::flatFrame(kWidth, kHeight, 0, 0, 0, 0);
        ASSERT_TRUE(applyFilter(kWidth, kHeight, src.data(), src.rowBytes, out.data(), out.rowBytes,
                                FilterParams()));
        if (first.empty())
            first = out.bytes;
        else
            EXPECT_TRUE(out.bytes == first) << threads << " threads";
    }
    setEffectThreadCountForTesting(0);
}

} // namespace
