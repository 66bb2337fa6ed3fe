// ModernStyle at a real scale above 1: the probe runs under an X server whose DPI gives
// the automatic scale, with nothing set through a test seam.

#include "XvfbProbe.h"

#include <gtest/gtest.h>

namespace {

// Title bar, tab icon and custom metric 1 stay unscaled; the tab text's pads follow d =
// int(4 s) and its height the vertical space int(12 s).
const ProbeLineRow kRows[] = {
    {"OneAndAHalf", 108,
     "scale=1.5 sliderMin=37 extentBig=19 extentOver=16 titleBar=30 tabIcon=12 custom1=20 "
     "push=145x37 tabText=6,-9,88,48"},
    {"Two", 144,
     "scale=2 sliderMin=51 extentBig=24 extentOver=20 titleBar=30 tabIcon=12 custom1=20 "
     "push=160x49 tabText=8,-12,84,54"},
};

using ModernBasicsOnXvfb = ::testing::TestWithParam<ProbeLineRow>;

TEST_P(ModernBasicsOnXvfb, MetricsFollowTheRealScale)
{
    expectProbeLine(QStringLiteral(VYRO_MODERN_SCALE_PROBE), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, ModernBasicsOnXvfb, ::testing::ValuesIn(kRows), RowLabel());

} // namespace
