#include "imaging/effect/MotionBlur.h"
#include "imaging/effect/BoxBlur.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/GlowBands.h"
#include "imaging/effect/WorkArea.h"
#include "reference/ReferenceBlur.h"
#include "reference/TestImages.h"

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

using namespace Kesto;
using Kesto::Reference::maxAbsDiff;
using Kesto::Reference::randomImage;

namespace {

// Sharp-edged shapes and lines: the glow's real input.
std::vector<float> edgeImage(int w, int h)
{
    std::vector<float> v(std::size_t(w) * h, 0.1f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if ((x / 7 + y / 5) % 3 == 0)
                v[y * w + x] = 0.9f;
            if (x == y || x == w - 1 - y / 2)
                v[y * w + x] = 1.0f;
            if (y == 0 || x == w - 1)
                v[y * w + x] = 0.6f;
        }
    return v;
}

std::vector<float> glow(int w, int h, const std::vector<float> &in, bool inverting, float sigma)
{
    WorkArea wa;
    std::vector<float> out;
    MotionBlur(wa, w, h, in, out, inverting, sigma);
    return out;
}

class MotionBlurTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_messages.clear();
        m_old = qInstallMessageHandler(collect);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_old);
        setEffectThreadCountForTesting(0);
    }
    // Qt calls the handler from whichever thread logs.
    static void collect(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_messages.append(QStringLiteral("%1|%2|%3")
                              .arg(int(type))
                              .arg(QString::fromLatin1(ctx.category ? ctx.category : ""))
                              .arg(msg));
    }
    static QStringList s_messages;
    static std::mutex s_mutex;
    QtMessageHandler m_old = nullptr;
};

QStringList MotionBlurTest::s_messages;
std::mutex MotionBlurTest::s_mutex;

} // namespace

// 2378 x 2378 (M = 3364, 14 x 14 tiles) is the largest of the frames the effect is known
// to be touchy at; every one of its pixels must be merged from some tile of each angle.
TEST_F(MotionBlurTest, ConstantInputGivesConstantOutput)
{
    const int sizes[][2] = {{40, 30}, {2378, 2378}};
    for (const auto &size : sizes) {
        const int w = size[0], h = size[1];
        const std::vector<float> in(std::size_t(w) * std::size_t(h), 0.6f);
        for (bool inverting : {false, true})
            for (float v : glow(w, h, in, inverting, 5.0f))
                ASSERT_NEAR(v, 0.6f, 1e-6f) << w << " x " << h << ", inverting " << inverting;
    }
}

TEST_F(MotionBlurTest, InvertingIsTheMirrorImage)
{
    const int w = 48, h = 36;
    const std::vector<float> in = randomImage(w, h, 1);
    std::vector<float> flipped(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        flipped[i] = 1.0f - in[i];
    const std::vector<float> a = glow(w, h, in, false, 4.0f);
    const std::vector<float> b = glow(w, h, flipped, true, 4.0f);
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(b[i], 1.0f - a[i], 1e-5f) << i;
}

// sigma 0.3 gives radii 0, 0, 0: every blur is the rotated image itself, and the output is
// the max (min) of the seven rotated-and-back resamplings. Those of the border pixels read
// rotated positions just outside the frame, so frames lit only along the left column or the
// top row show whether the banded kernels repeat the border there. Both builds of the
// kernels.
TEST_F(MotionBlurTest, ZeroRadiiGiveTheExtremeOfTheResamplings)
{
    ASSERT_EQ(boxesForGauss(0.3f), (std::array<int, 3> {0, 0, 0}));
    const int w = 37, h = 29;
    std::vector<float> leftColumn(w * h, 0.0f), topRow(w * h, 0.0f);
    for (int y = 0; y < h; ++y)
        leftColumn[y * w] = 1.0f;
    for (int x = 0; x < w; ++x)
        topRow[x] = 1.0f;
    const std::vector<float> inputs[] = {randomImage(w, h, 2), leftColumn, topRow};
    for (bool baseline : {false, true}) {
        setForceBaselineBoxPassesForTesting(baseline);
        for (std::size_t k = 0; k < std::size(inputs); ++k)
            for (bool inverting : {false, true})
                EXPECT_EQ(glow(w, h, inputs[k], inverting, 0.3f),
                          Reference::motionBlur(w, h, inputs[k], inverting, 0.3f))
                    << "input " << k << ", inverting " << inverting << ", baseline " << baseline;
    }
    setForceBaselineBoxPassesForTesting(false);
}

// The first direction is 5 degrees below the x axis in image terms (y points down): at
// distance 30 the streak along (cos 5, sin 5) is far brighter than along (1, 0). (Sigma 12
// gives boxes of radii 11, 11, 12, which reach 34 pixels: at 40 both would be 0.)
TEST_F(MotionBlurTest, StreaksFollowTheAngles)
{
    const int n = 201;
    std::vector<float> in(n * n, 0.0f);
    in[100 * n + 100] = 1.0f;
    const std::vector<float> out = glow(n, n, in, false, 12.0f);
    const float angle = 5.0f * float(M_PI) / 180.0f;
    const int sx = int(std::lround(100 + 30 * std::cos(angle)));
    const int sy = int(std::lround(100 + 30 * std::sin(angle)));
    const float along = out[sy * n + sx];
    const float flat = out[100 * n + 130];
    EXPECT_GT(along, 0.0f);
    EXPECT_GE(along, 100.0f * flat) << along << " vs " << flat;
}

// Frames whose border column (or row) is 1 and the rest 0: rotate-in positions with u (or v)
// in (-1, 0) lie left of (or above) the frame, where the border repeats, so they read
// exactly 1; truncating toward zero would mix in column (or row) 1 and give -u (or -v). The
// glow's seven angles, and an unrotated square whose sample at -0.3 falls on a vector lane
// or on the scalar tail (M = 17: lanes 0 to 15, tail 16); both builds of the kernels.
TEST_F(MotionBlurTest, PositionsLeftOfOrAboveTheFrameRepeatTheBorder)
{
    const int w = 12, h = 9;
    const int M = int(squareSide(w, h));
    ASSERT_EQ(M, 17);
    std::vector<float> leftColumn(w * h, 0.0f), topRow(w * h, 0.0f);
    for (int y = 0; y < h; ++y)
        leftColumn[y * w] = 1.0f;
    for (int x = 0; x < w; ++x)
        topRow[x] = 1.0f;
    struct Border
    {
        const char *name;
        const std::vector<float> *input;
        bool vertical; // the border is a row: v is the coordinate outside
    };
    const Border borders[] = {{"left column", &leftColumn, false}, {"top row", &topRow, true}};
    // A rotation of the square; an angle of the glow when exact, else unrotated with the
    // centre moved so that column (or row) `at` samples at -0.3.
    struct Rotation
    {
        int angle; // -1: unrotated
        int at;
    };
    std::vector<Rotation> rotations;
    for (int k = 0; k < 7; ++k)
        rotations.push_back({k, 0});
    for (int at : {3, 16})
        rotations.push_back({-1, at});
    std::vector<float> a(M * M), b(M * M), c(M * M);
    for (bool baseline : {false, true}) {
        setForceBaselineBoxPassesForTesting(baseline);
        for (const Border &border : borders)
            for (const Rotation &r : rotations) {
                SCOPED_TRACE(::testing::Message() << border.name << ", angle " << r.angle << ", at "
                                                  << r.at << ", baseline " << baseline);
                MotionContext cx;
                cx.input = border.input->data();
                cx.rotated = a.data();
                cx.rowBlur = b.data();
                cx.columnBlur = c.data();
                cx.width = w;
                cx.height = h;
                cx.side = M;
                cx.centreX = w * 0.5f;
                cx.centreY = h * 0.5f;
                cx.squareCentre = float(M - 1) * 0.5f;
                if (r.angle >= 0) {
                    const float angle = float(r.angle * 0.2243994752564138 + 0.0872664600610733);
                    cx.cosine = std::cos(angle);
                    cx.sine = std::sin(angle);
                } else {
                    cx.cosine = 1.0f;
                    cx.sine = 0.0f;
                    (border.vertical ? cx.centreY : cx.centreX) = -0.3f - (float(r.at) - cx.squareCentre);
                }
                ASSERT_TRUE(motionTask(s_taskMotion {&cx, 1, 0, M}));
                int outside = 0, notBorder = 0, offReference = 0;
                for (int i = 0; i < M; ++i)
                    for (int j = 0; j < M; ++j) {
                        const float dj = float(j) - cx.squareCentre, di = float(i) - cx.squareCentre;
                        const float u = cx.centreX + dj * cx.cosine - di * cx.sine;
                        const float v = cx.centreY + dj * cx.sine + di * cx.cosine;
                        const float across = border.vertical ? v : u;
                        const float sample = a[i * M + j];
                        if (across > -1.0f && across < 0.0f) {
                            ++outside;
                            notBorder += sample != 1.0f;
                        }
                        if (r.angle >= 0)
                            offReference += sample
                                != Reference::rotateInSample(*border.input, w, h, i, j, cx.cosine, cx.sine);
                    }
                EXPECT_GE(outside, r.angle >= 0 ? 5 : M);
                EXPECT_EQ(notBorder, 0) << "of " << outside;
                EXPECT_EQ(offReference, 0);
            }
    }
    setForceBaselineBoxPassesForTesting(false);
}

// sigma 2 gives radii 1, 1, 2. 834 x 822 and 1002 x 606 have diagonals just below 1171,
// so M = 1172 and no chunk divides it evenly.
TEST_F(MotionBlurTest, ThreadCountDoesNotChangeTheBits)
{
    ASSERT_EQ(boxesForGauss(2.0f), (std::array<int, 3> {1, 1, 2}));
    const int sizes[][2] = {{10, 10}, {834, 822}, {1002, 606}};
    for (const auto &size : sizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        const std::vector<float> in = randomImage(w, h, unsigned(w));
        setEffectThreadCountForTesting(1);
        const std::vector<float> single = glow(w, h, in, false, 2.0f);
        for (int t : {2, 3, 8}) {
            setEffectThreadCountForTesting(t);
            EXPECT_EQ(glow(w, h, in, false, 2.0f), single) << t;
        }
    }
}

std::vector<float> glowByKinds(int w, int h, const std::vector<float> &in, bool inverting,
                               float sigma)
{
    WorkArea wa;
    std::vector<float> out;
    detail::motionBlurByKinds(wa, w, h, in, out, inverting, sigma);
    return out;
}

// Both builds of the kernels (baseline and AVX, where the processor has it), both forms:
// the reference's bits. The box sums are exact for these samples, so the running sums that
// restart at each tile's halo give what sums down whole lines give.
TEST_F(MotionBlurTest, AgreesWithTheReferenceOnEdges)
{
    const int w = 161, h = 97;
    const std::vector<float> in = edgeImage(w, h);
    for (bool baseline : {false, true}) {
        setForceBaselineBoxPassesForTesting(baseline);
        for (bool inverting : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "baseline " << baseline << ", inverting " << inverting);
            const std::vector<float> expected = Reference::motionBlur(w, h, in, inverting, 6.6f);
            EXPECT_EQ(glowByKinds(w, h, in, inverting, 6.6f), expected);
            EXPECT_EQ(glow(w, h, in, inverting, 6.6f), expected);
        }
    }
    setForceBaselineBoxPassesForTesting(false);
}

// Samples below 2^-25 make the double box sums round, so there a sum that starts at a
// tile's halo may differ from one that runs down the whole line in its last bits: within
// 1e-5 of the plain form all the same. A frame of mostly tiny values, several tiles.
TEST_F(MotionBlurTest, BandedGlowOfTinySamplesStaysNearThePlainForm)
{
    const int w = 700, h = 420;
    std::vector<float> in(std::size_t(w) * h);
    std::uint32_t x = 99u;
    for (float &v : in) {
        x = x * 1664525u + 1013904223u;
        const float u = float(x >> 8) / 16777216.0f;
        v = u * u * u * u * u * u * u * u;
    }
    for (bool inverting : {false, true}) {
        SCOPED_TRACE(inverting);
        EXPECT_LE(maxAbsDiff(glow(w, h, in, inverting, 9.0f),
                             glowByKinds(w, h, in, inverting, 9.0f)),
                  1e-5f);
    }
}

// Smallest square side of a w x w frame at or above `side`.
int frameForSide(int side)
{
    int w = 10;
    while (squareSide(w, w) < side)
        ++w;
    return w;
}

// The banded glow against the plain form, on frames whose square is one tile, just above
// and just below a tile's side, several tiles, with the risky sizes and a long glow whose
// halo is larger than the default tile. Both builds of the kernels, both combinations. The
// samples keep the box sums exact, so the bits agree.
TEST_F(MotionBlurTest, BandedGlowAgreesWithThePlainForm)
{
    const int tile = detail::glowTileSide(0);
    struct Case
    {
        int w, h;
        float sigma;
    };
    std::vector<Case> cases = {{10, 10, 2.0f},     {834, 822, 2.0f},  {1002, 606, 11.0f},
                               {300, 170, 40.0f},  {12, 400, 6.6f},   {640, 11, 3.0f},
                               {1, 1, 2.0f},       {1, 37, 3.0f},     {29, 1, 3.0f}};
    for (int side : {tile - 1, tile, tile + 1, tile + 2}) {
        const int w = frameForSide(side);
        cases.push_back({w, w, 6.6f});
    }
    for (bool baseline : {false, true}) {
        setForceBaselineBoxPassesForTesting(baseline);
        for (const Case &c : cases) {
            const std::vector<float> in = edgeImage(c.w, c.h);
            for (bool inverting : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << ", sigma " << c.sigma
                                                  << ", inverting " << inverting
                                                  << ", baseline " << baseline);
                EXPECT_EQ(glow(c.w, c.h, in, inverting, c.sigma),
                          glowByKinds(c.w, c.h, in, inverting, c.sigma));
            }
        }
    }
    setForceBaselineBoxPassesForTesting(false);
}

// Three channels at once give what three single calls give, bit for bit, and log three
// times.
TEST_F(MotionBlurTest, ChannelsShareTheRotationsWithoutChangingTheBits)
{
    const int w = 333, h = 187;
    const std::vector<float> r = edgeImage(w, h), g = randomImage(w, h, 5), b = randomImage(w, h, 6);
    for (bool inverting : {false, true}) {
        WorkArea wa;
        std::vector<float> o0, o1, o2;
        s_messages.clear();
        MotionBlurChannels(wa, w, h, {&r, &g, &b}, {&o0, &o1, &o2}, inverting, 7.5f);
        EXPECT_EQ(s_messages.size(), 3);
        EXPECT_EQ(o0, glow(w, h, r, inverting, 7.5f));
        EXPECT_EQ(o1, glow(w, h, g, inverting, 7.5f));
        EXPECT_EQ(o2, glow(w, h, b, inverting, 7.5f));
    }
}

// 1, 2, 3 and 8 workers on Qt's pool give the same bits: a tile of one angle may blur
// while the angle before is still merging, but merges only after it. A short glow and a
// long inverted one.
TEST_F(MotionBlurTest, BandedGlowWorkersGiveTheSameBits)
{
    const int w = 700, h = 300;
    const std::vector<float> r = edgeImage(w, h), g = randomImage(w, h, 9), b = randomImage(w, h, 10);
    for (const bool inverting : {false, true}) {
        const float sigma = inverting ? 40.0f : 9.0f;
        std::vector<float> s0, s1, s2;
        for (int t : {1, 2, 3, 8}) {
            setEffectThreadCountForTesting(t);
            WorkArea wa;
            std::vector<float> o0, o1, o2;
            MotionBlurChannels(wa, w, h, {&r, &g, &b}, {&o0, &o1, &o2}, inverting, sigma);
            if (t == 1) {
                s0 = o0;
                s1 = o1;
                s2 = o2;
                continue;
            }
            EXPECT_EQ(o0, s0) << t << ", inverting " << inverting;
            EXPECT_EQ(o1, s1) << t << ", inverting " << inverting;
            EXPECT_EQ(o2, s2) << t << ", inverting " << inverting;
        }
    }
    setEffectThreadCountForTesting(0);
}

TEST_F(MotionBlurTest, LogLineNamesTheThreadCount)
{
    const std::vector<float> in(20 * 12, 0.5f);
    setEffectThreadCountForTesting(3);
    glow(20, 12, in, false, 2.0f);
    setEffectThreadCountForTesting(1);
    glow(20, 12, in, false, 2.0f);
    const QString warning = QString::number(int(QtWarningMsg)) + "|default|";
    EXPECT_TRUE(
        s_messages.contains(warning + "MotionBlur(): [20 x 12], useThreads = yes, threadCnt = 6\n"))
        << s_messages.join(" // ").toStdString();
    EXPECT_TRUE(
        s_messages.contains(warning + "MotionBlur(): [20 x 12], useThreads = no, threadCnt = 2\n"))
        << s_messages.join(" // ").toStdString();
}

TEST_F(MotionBlurTest, BadInputThrowsBeforeReading)
{
    WorkArea wa;
    std::vector<float> out;
    const std::vector<float> in(12, 0.5f);
    EXPECT_THROW(MotionBlur(wa, 4, 4, in, out, false, 2.0f), std::invalid_argument);
    EXPECT_THROW(MotionBlur(wa, 0, 12, in, out, false, 2.0f), std::invalid_argument);
    EXPECT_THROW(MotionBlur(wa, -3, -4, in, out, false, 2.0f), std::invalid_argument);
    // 46339 x 1 needs M = 46341: the square would pass 2^31 - 1 elements.
    EXPECT_THROW(MotionBlur(wa, 46339, 1, std::vector<float>(46339, 0.5f), out, false, 2.0f),
                 std::length_error);
    EXPECT_TRUE(wa.squareA.empty());
}

// Two renders at once, each with its own work area, get what they get alone. With one
// effect thread every task runs on the calling thread, so a thread sanitizer sees all of
// the synchronisation; the second case shares Qt's pool between the two renders.
void concurrentRenders(int effectThreads)
{
    setEffectThreadCountForTesting(effectThreads);
    const int w = 120, h = 80;
    const std::vector<float> in1 = randomImage(w, h, 31), in2 = edgeImage(w, h);
    const std::vector<float> e1 = glow(w, h, in1, false, 3.0f);
    const std::vector<float> e2 = glow(w, h, in2, true, 5.0f);
    std::vector<float> o1, o2;
    std::thread t1([&] {
        for (int i = 0; i < 3; ++i)
            o1 = glow(w, h, in1, false, 3.0f);
    });
    std::thread t2([&] {
        auto lease = acquireWorkArea();
        for (int i = 0; i < 3; ++i)
            MotionBlur(lease.area(), w, h, in2, o2, true, 5.0f);
    });
    t1.join();
    t2.join();
    EXPECT_EQ(o1, e1);
    EXPECT_EQ(o2, e2);
}

// Banded glows of three channels on threads of our own, each with its own work area and
// all its tiles on its own thread, at once: each gets what it gets alone. Runs under the
// thread sanitizer, which sees all of this synchronisation.
TEST_F(MotionBlurTest, GlowBandsOnThreadsOfOurOwn)
{
    setEffectThreadCountForTesting(1);
    const int w = 260, h = 150;
    const std::vector<float> r = edgeImage(w, h), g = randomImage(w, h, 3), b = randomImage(w, h, 4);
    auto run = [&](bool inverting, float sigma) {
        WorkArea wa;
        std::array<std::vector<float>, 3> out;
        MotionBlurChannels(wa, w, h, {&r, &g, &b}, {&out[0], &out[1], &out[2]}, inverting, sigma);
        return out;
    };
    const auto e1 = run(false, 4.0f), e2 = run(true, 30.0f);
    std::array<std::vector<float>, 3> o1, o2;
    std::thread t1([&] { o1 = run(false, 4.0f); });
    std::thread t2([&] { o2 = run(true, 30.0f); });
    t1.join();
    t2.join();
    EXPECT_EQ(o1, e1);
    EXPECT_EQ(o2, e2);
}

TEST_F(MotionBlurTest, ConcurrentCallsWithTheirOwnWorkAreas)
{
    concurrentRenders(1);
}

TEST_F(MotionBlurTest, ConcurrentCallsSharingThePool)
{
    concurrentRenders(0);
}

// Channels that share the rotations glow exactly as each does alone, so the pipeline may
// run the three colour channels together or one at a time (large frames) with one result.
TEST_F(MotionBlurTest, ChannelsTogetherGlowAsEachAlone)
{
    const int w = 301, h = 187;
    const std::vector<float> r = randomImage(w, h, 11), g = edgeImage(w, h),
                             b = randomImage(w, h, 12);
    for (bool inverting : {false, true}) {
        SCOPED_TRACE(inverting);
        WorkArea wa;
        std::vector<float> together[3];
        MotionBlurChannels(wa, w, h, {&r, &g, &b}, {&together[0], &together[1], &together[2]},
                           inverting, 9.5f);
        const std::vector<float> *in[3] = {&r, &g, &b};
        for (int c = 0; c < 3; ++c) {
            std::vector<float> alone(std::size_t(w) * h, -1.0f);
            const float *from = in[c]->data();
            float *to = alone.data();
            MotionBlurChannels(wa, w, h, &from, &to, 1, inverting, 9.5f);
            EXPECT_TRUE(alone == together[c]) << c;
        }
    }
}
