// The shadow styles at a real scale above 1: the probe runs under an X server whose DPI gives
// the automatic scale, with nothing set through a test seam.

#include "XvfbProbe.h"

#include <gtest/gtest.h>

namespace {

// Push buttons are int(22 s) made even, spin boxes round(80 s) by int(22 s) made odd; the
// window mask's corner radius is round(8 s) + 1 (13 and 17), whose diagonal enters the
// rounded rectangle at the first pixel centre within the radius of the corner's centre.
const ProbeLineRow kRows[] = {
    {"OneAndAHalf", 108, "scale=1.5 pushHeight=32 spin=120x33 maskCorner=4"},
    {"Two", 144, "scale=2 pushHeight=44 spin=160x45 maskCorner=5"},
};

using ShadowStylesOnXvfb = ::testing::TestWithParam<ProbeLineRow>;

TEST_P(ShadowStylesOnXvfb, SizesAndMaskFollowTheRealScale)
{
    expectProbeLine(QStringLiteral(VYRO_SHADOW_SCALE_PROBE), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, ShadowStylesOnXvfb, ::testing::ValuesIn(kRows), RowLabel());

} // namespace
