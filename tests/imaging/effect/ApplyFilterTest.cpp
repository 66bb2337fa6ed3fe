/*
 * Tests applyFilter as a whole on 8-bit frames with four samples per pixel: argument checks, row
 * padding, clamping of settings, caching, logging and concurrency. Most cases render a synthetic
 * frame through run into a destination filled with a sentinel, so both wrong pixels and stray
 * writes are visible. Tests of cached data set hostKind to 1, which makes all renders use one work
 * area, and lease that area before or after a render to plant or inspect its contents. The thread
 * count and hostKind outlive a test, so the fixture resets both.
 */
#include "imaging/effect/applyFilter.h"

#include "imaging/datastorage/DataChannel.h"
#include "imaging/effect/EffectThreads.h"
#include "imaging/effect/WorkArea.h"
#include "reference/EffectRecords.h"
#include "reference/SyntheticFrame.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <climits>
#include <mutex>
#include <thread>
#include <vector>

using namespace Kesto;
using Kesto::Reference::Frame8;
using Kesto::Reference::strongRecord;
using Kesto::Reference::syntheticFrame;

namespace {

constexpr std::uint8_t kSentinel = 0x5C;

// flatFrame is used for the size and row layout; the fill afterwards also covers the padding
// bytes, so a write into them can be detected.
Frame8 sentinelFrame(int width, int height, int padding = 0)
{
    Frame8 f
        = Reference::flatFrame(width, height, kSentinel, kSentinel, kSentinel, kSentinel, padding);
    std::fill(f.bytes.begin(), f.bytes.end(), kSentinel);
    return f;
}

// EXPECT rather than ASSERT, because the function returns a value: a refused render is reported
// and the caller gets the sentinel frame.
Frame8 run(const Frame8 &src, const FilterParams &p, int dstPadding = 0)
{
    Frame8 dst = sentinelFrame(src.width, src.height, dstPadding);
    EXPECT_TRUE(
        applyFilter(src.width, src.height, src.data(), src.rowBytes, dst.data(), dst.rowBytes, p));
    return dst;
}

// Compares samples by coordinate and ignores row length and padding, so a packed frame can be
// equal to a padded one.
bool samePixels(const Frame8 &a, const Frame8 &b)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 4; ++c)
                if (a.at(x, y, c) != b.at(x, y, c))
                    return false;
    return true;
}

class ApplyFilterTest : public ::testing::Test
{
protected:
    // Runs even when a failed ASSERT leaves the test early, so an overridden setting cannot leak
    // into the next test.
    void TearDown() override
    {
        setEffectThreadCountForTesting(0);
        hostKind = 0;
    }
};

struct SizeCase
{
    int width;
    int height;
};

TEST_F(ApplyFilterTest, RefusesFramesOutsideTheSizeLimitsWithoutWriting)
{
    // 9 is one below the smallest accepted side. 46341 is the first integer whose square exceeds
    // INT_MAX, and it is refused even with a height of 10, so the limit applies to the side and
    // not just to the area. 40000 x 25000 would need 4e9 bytes, more than an int can hold.
    const SizeCase cases[]
        = {{9, 100},      {100, 9},      {9, 9},         {0, 0},      {-5, 10},          {10, -5},
           {INT_MIN, 20}, {20, INT_MIN}, {40000, 25000}, {46341, 10}, {INT_MAX, INT_MAX}};
    // The buffers are far smaller than most of these frames: a refused frame must be
    // refused before anything is read or written.
    std::vector<std::uint8_t> src(4 * 100 * 100, 7);
    for (const SizeCase &c : cases) {
        std::vector<std::uint8_t> dst(4 * 100 * 100, kSentinel);
        // The product is formed only where it fits an int, as signed overflow is undefined. For
        // those widths the row length is exact, so the refusal must come from the size.
        const int rowBytes = c.width > 0 && c.width <= INT_MAX / 4 ? 4 * c.width : 400;
        EXPECT_FALSE(applyFilter(c.width, c.height, src.data(), rowBytes, dst.data(), rowBytes,
                                 FilterParams()))
            << c.width << " x " << c.height;
        EXPECT_EQ(std::count(dst.begin(), dst.end(), kSentinel), std::ptrdiff_t(dst.size()));
    }
    // 10 x 10 is the lower limit itself and must be accepted.
    const Frame8 smallest = syntheticFrame(10, 10);
    const Frame8 out = run(smallest, FilterParams());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(out.at(x, y, 0), 255);
}

TEST_F(ApplyFilterTest, RefusesShortRowsAndNullBuffers)
{
    const Frame8 src = syntheticFrame(16, 12);
    // 16 pixels need 64 bytes per row, so 63 is one short. Source and destination are each wrong
    // on their own in some case, so a check of just one of them fails.
    struct RowCase
    {
        int srcRowBytes;
        int dstRowBytes;
    } cases[] = {{63, 64}, {64, 63}, {0, 64}, {64, 0}, {-64, 64}, {64, -64}, {INT_MIN, INT_MIN}};
    for (const RowCase &c : cases) {
        Frame8 dst = sentinelFrame(16, 12);
        EXPECT_FALSE(applyFilter(16, 12, src.data(), c.srcRowBytes, dst.data(), c.dstRowBytes,
                                 FilterParams()))
            << c.srcRowBytes << ", " << c.dstRowBytes;
        EXPECT_EQ(std::count(dst.bytes.begin(), dst.bytes.end(), kSentinel),
                  std::ptrdiff_t(dst.bytes.size()));
    }
    Frame8 dst = sentinelFrame(16, 12);
    // Size and row lengths are valid here, which leaves the null pointer as the sole reason to
    // refuse.
    EXPECT_FALSE(applyFilter(16, 12, nullptr, 64, dst.data(), 64, FilterParams()));
    EXPECT_FALSE(applyFilter(16, 12, src.data(), 64, nullptr, 64, FilterParams()));
    EXPECT_EQ(std::count(dst.bytes.begin(), dst.bytes.end(), kSentinel),
              std::ptrdiff_t(dst.bytes.size()));
}

TEST_F(ApplyFilterTest, PaddedRowsGiveThePackedPixelsAndKeepThePadding)
{
    const FilterParams p = strongRecord();
    const Frame8 packedSrc = syntheticFrame(37, 23, true);
    const Frame8 paddedSrc = syntheticFrame(37, 23, true, 12);
    const Frame8 packed = run(packedSrc, p);
    // Source and destination paddings differ, 12 and 20, so using one row length for both buffers
    // would shift the rows.
    const Frame8 padded = run(paddedSrc, p, 20);
    EXPECT_TRUE(samePixels(packed, padded));
    for (int y = 0; y < 23; ++y)
        for (int i = 4 * 37; i < padded.rowBytes; ++i)
            ASSERT_EQ(padded.bytes[std::size_t(y) * padded.rowBytes + i], kSentinel) << y;
}

TEST_F(ApplyFilterTest, SourceMayBeTheDestination)
{
    const FilterParams p = strongRecord();
    const Frame8 src = syntheticFrame(45, 33, true, 8);
    // Rendered into a separate buffer first, as the yardstick. In place, output written too early
    // would replace source pixels that neighbouring pixels still need.
    const Frame8 expected = run(src, p);
    Frame8 inPlace = src;
    ASSERT_TRUE(
        applyFilter(45, 33, inPlace.data(), inPlace.rowBytes, inPlace.data(), inPlace.rowBytes, p));
    EXPECT_TRUE(samePixels(inPlace, expected));
}

TEST_F(ApplyFilterTest, AlphaPassesThroughWithEveryStepOn)
{
    const Frame8 src = syntheticFrame(70, 95, true);
    for (const FilterParams &p : {FilterParams(), strongRecord()}) {
        const Frame8 out = run(src, p);
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                ASSERT_EQ(out.at(x, y, 0), src.at(x, y, 0)) << x << ", " << y;
    }
}

TEST_F(ApplyFilterTest, OutOfRangeRecordsAreClampedFirst)
{
    const Frame8 src = syntheticFrame(40, 30);
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*apply)(FilterParams &);
    } cases[] = {
        {"deformWavelen 0",
         [](FilterParams &p) {
             p.deformRefraction = 50;
             p.deformWavelen = 0;
         }},
        {"darkLevel 200",
         [](FilterParams &p) {
             p.darkLevel = 200;
             p.addDarkLevel = 200;
         }},
        {"fractalRadius 1e6", [](FilterParams &p) { p.fractalRadius = 1000000; }},
        {"noiseSmooth -5",
         [](FilterParams &p) {
             p.noiseAmount = 50;
             p.noiseSmooth = -5;
         }},
        {"colorizeAmount 0",
         [](FilterParams &p) {
             p.colorize = true;
             p.colorizeAmount = 0;
         }},
        {"everything at INT_MIN",
         [](FilterParams &p) {
             // field is a pointer to member, so the loop reaches each setting listed in the range
             // table without naming it.
             for (const FilterParamRange &r : kFilterParamRanges)
                 p.*r.field = INT_MIN;
         }},
        {"everything at INT_MAX",
         [](FilterParams &p) {
             for (const FilterParamRange &r : kFilterParamRanges)
                 p.*r.field = INT_MAX;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FilterParams wild;
        c.apply(wild);
        // Clamping by hand beforehand must make no difference, which shows that applyFilter clamps
        // its own copy of the record before using it.
        FilterParams clamped = wild;
        clampToRanges(clamped);
        EXPECT_TRUE(samePixels(run(src, wild), run(src, clamped)));
    }
}

TEST_F(ApplyFilterTest, OutputDoesNotDependOnTheThreadCount)
{
    // Tiles of 64 and 31 rows.
    const Frame8 src = syntheticFrame(70, 95, true);
    const FilterParams p = strongRecord();
    // One thread gives the yardstick. The 95 rows make two tiles, so 2 threads can take one each
    // and 8 are more than there is work for.
    setEffectThreadCountForTesting(1);
    const Frame8 one = run(src, p);
    for (int threads : {2, 8}) {
        setEffectThreadCountForTesting(threads);
        EXPECT_TRUE(samePixels(run(src, p), one)) << threads << " threads";
    }
}

TEST_F(ApplyFilterTest, ToneTableIsRebuiltOnlyWhenItsKeyChanges)
{
    hostKind = 1; // one work area for every render, so the test can look into it
    {
        // The inner scope returns the lease before the render, which needs the same work area.
        WorkAreaLease lease = acquireWorkArea();
        lease->toneKey = {7, 9};
        lease->toneTable.assign(257, 0.6f); // not what (7, 9) would build
    }
    const Frame8 src = syntheticFrame(20, 20);
    auto toneOf = [](int brightness, int contrast) {
        FilterParams p;
        p.brightness = brightness;
        p.contrast = contrast;
        return p;
    };

    // No tone stage: the key and the table stay as they were.
    run(src, toneOf(0, 0));
    {
        WorkAreaLease lease = acquireWorkArea();
        EXPECT_EQ(lease->toneKey, (WorkArea::ToneKey {7, 9}));
        EXPECT_EQ(lease->toneTable, std::vector<float>(257, 0.6f));
    }

    // The same key: the kept table is used as it is, so every colour sample is 0.6 x 255.
    const Frame8 kept = run(src, toneOf(7, 9));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            for (int c = 1; c < 4; ++c)
                ASSERT_EQ(kept.at(x, y, c), 153) << x << ", " << y;

    // A new key rebuilds it.
    run(src, toneOf(8, 9));
    WorkAreaLease lease = acquireWorkArea();
    EXPECT_EQ(lease->toneKey, (WorkArea::ToneKey {8, 9}));
    // The rebuilt table has 257 entries, indexes 0 to 256, and runs from 0 to 1; the planted 0.6
    // is gone from both ends.
    ASSERT_EQ(lease->toneTable.size(), 257u);
    EXPECT_FLOAT_EQ(lease->toneTable[0], 0.0f);
    EXPECT_FLOAT_EQ(lease->toneTable[256], 1.0f);
}

TEST_F(ApplyFilterTest, GrainFieldStaysInTheWorkArea)
{
    hostKind = 1;
    FilterParams p;
    p.noiseAmount = 40;
    p.noiseSmooth = 0; // the plain generator sequence
    run(syntheticFrame(23, 17), p);
    WorkAreaLease lease = acquireWorkArea();
    ASSERT_EQ(lease->grainChannel.size(), (Size {23, 17}));
    std::vector<float> field(23 * 17);
    // The row length is in bytes: 23 floats of 4 bytes.
    DataStorage::getData(lease->grainChannel, Rect {0, 0, 23, 17}, field.data(), 23 * 4);
    // A draw r from 0 to 32767 maps to 2r / 32767 - 1. The first draw is 38, which gives about
    // -0.9977.
    EXPECT_NEAR(field[0], 2.0f * 38.0f / 32767.0f - 1.0f, 1e-6f);
    for (float v : field)
        ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << v;
}

// Captures the messages of one thread.
struct LogCapture
{
    // The state is static because qInstallMessageHandler takes a plain function pointer, which
    // cannot carry an object. It is therefore shared by all captures and keeps its contents after
    // one is destroyed.
    static inline std::mutex mutex;
    static inline QStringList lines;
    static inline std::vector<QtMsgType> types;
    static inline std::vector<QString> categories;
    QtMessageHandler previous;

    LogCapture() { previous = qInstallMessageHandler(&handler); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // Qt calls this on whichever thread logs, hence the lock. The three lists grow together, so
    // one index describes the same message in each of them.
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines << text;
        types.push_back(type);
        categories.push_back(QString::fromLatin1(context.category ? context.category : ""));
    }
};

TEST_F(ApplyFilterTest, LogsTheRectangleAndTheExit)
{
    const Frame8 src = syntheticFrame(23, 17);
    {
        LogCapture capture;
        // Lines left by an earlier capture would shift or fake the indexes looked up below.
        LogCapture::lines.clear();
        LogCapture::types.clear();
        LogCapture::categories.clear();
        run(src, FilterParams());
    }
    // indexOf matches the entire message, including the trailing newline, and gives -1 if there is
    // none.
    const int begin = LogCapture::lines.indexOf("FilterCore(): dstRect = [(0, 0),(23 x 17)]\n");
    const int end = LogCapture::lines.indexOf("FilterCore(): exit\n");
    ASSERT_GE(begin, 0) << LogCapture::lines.join("|").toStdString();
    // Since begin is at least 0, this also fails when the exit message is missing.
    ASSERT_GT(end, begin);
    for (int i : {begin, end}) {
        EXPECT_EQ(LogCapture::types[std::size_t(i)], QtWarningMsg);
        EXPECT_EQ(LogCapture::categories[std::size_t(i)], "default");
    }
}

TEST_F(ApplyFilterTest, ConcurrentRendersMatchSequentialOnes)
{
    // With kind 1 the four renders compete for a single work area, so leasing has to keep them
    // apart.
    for (int kind : {3, 1}) {
        SCOPED_TRACE(kind);
        hostKind = kind;
        std::vector<Frame8> inputs;
        std::vector<Frame8> expected;
        for (int i = 0; i < 4; ++i) {
            // Sizes run 30 x 40, 37 x 37, 44 x 34, 51 x 31, and brightness 0, 10, 20, 30. No two
            // jobs are alike, so data leaking from one render into another changes the pixels.
            inputs.push_back(syntheticFrame(30 + 7 * i, 40 - 3 * i, i % 2 == 1));
            FilterParams p = i % 2 ? strongRecord() : FilterParams();
            p.brightness = 10 * i;
            expected.push_back(run(inputs.back(), p));
        }
        // Sized before the threads start: each thread writes its own element and the vector never
        // reallocates, so no lock is needed.
        std::vector<Frame8> outputs(4);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&, i] {
                FilterParams p = i % 2 ? strongRecord() : FilterParams();
                p.brightness = 10 * i;
                outputs[std::size_t(i)] = sentinelFrame(inputs[i].width, inputs[i].height);
                // The result is not checked here; a refused render leaves the sentinel in place
                // and fails the comparison after the join.
                applyFilter(inputs[i].width, inputs[i].height, inputs[i].data(), inputs[i].rowBytes,
                            outputs[i].data(), outputs[i].rowBytes, p);
            });
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(samePixels(outputs[std::size_t(i)], expected[std::size_t(i)])) << i;
    }
}

} // namespace
