/*
 * Checks rendering at three levels: renderParams turning values into a record, renderReply and
 * renderReplyInPlace turning request bytes into a reply, and launchRender running whole renders on
 * threads. Expected pixels come from calling applyFilter directly on the same generated frame,
 * with a record taken from a preset or set by hand, so a mismatch points to the handling of the
 * request and not to the effect. The host kind, the replaced filter and the log paths outlive a
 * single test, so TearDown resets them. Tests that use threads have to wait for a reply before
 * they read it.
 */
#include "server/renderer.h"

#include "RenderTestSupport.h"
#include "PresetTestSupport.h"
#include "ReplyCapture.h"

#include "server/presets/presets.h"

#include "VRPC/Limits.h"
#include "VRPC/MsgType.h"
#include "VRPC/Thunk.h"
#include "imaging/effect/WorkArea.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Kesto;
using namespace Kesto::Testing;
using Kesto::VRPC::Payload;

namespace {

// The whole reply to a request that cannot be served: eight status bytes and no pixels. When the
// effect merely refuses a frame, only byte 4 is set and the pixel area is still sent, filled with
// zeros.
const Payload kFailedReply{1, 0, 0, 0, 1, 0, 0, 0};

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ::setenv("KESTO_RPC_LOG", "1", 1);
        logPath = dir.filePath(QStringLiteral("trace.log")).toStdString();
        // The path belongs to the fixture, so the pointer stays valid for the whole test, and
        // TearDown sets another before the string goes.
        VRPC::setThunkPaths(logPath.c_str(), "");
    }
    void TearDown() override
    {
        setRenderFilterForTesting(nullptr);
        hostKind = 0;
        VRPC::setThunkPaths("", "");
    }

    std::string traceText() const
    {
        // A log that cannot be opened reads as empty text, so a search in it fails the test in the
        // normal way.
        QFile file(QString::fromStdString(logPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // The reply, checked to be the same whether it is made in a new buffer or, as the render
    // thread makes it, in the request's own.
    static Payload render(const Payload& request)
    {
        Payload reply = renderReply(request.data(), request.size());
        // The in-place call gets a copy, which leaves the caller's request intact for further use.
        EXPECT_TRUE(renderReplyInPlace(Payload(request)) == reply);
        return reply;
    }

    // The record of "Kesto Default" as the effect gets it.
    static FilterParams defaultRecord()
    {
        FilterParams params = presetToParams(builtinPresets().front());
        // The renderer clamps what it reads, so the expected record needs the same step to be
        // comparable.
        clampToRanges(params);
        return params;
    }

    QTemporaryDir dir;
    std::string logPath;
    const std::string defaultText = VRPC::serialize(defaultValues());
};

TEST_F(RendererTest, FullHdReplyIsTheFilteredFrame)
{
    const Payload reply = render(renderRequest(1920, 1080, defaultText));
    // 8 status bytes + 1920 x 1080 x 4 = 8,294,408.
    ASSERT_EQ(reply.size(), 8294408u);
    EXPECT_TRUE(reply == expectedReply(1920, 1080, defaultRecord()));
    const auto header = VRPC::read_render_reply(reply.data(), reply.size()).header;
    EXPECT_EQ(header.result, 0);
    EXPECT_EQ(header.failed, 0);
    EXPECT_EQ(header.flag, 0);
}

TEST_F(RendererTest, WiderPixelScaleLeavesTheRowPaddingZero)
{
    // At scale 2 a row takes 2 x 64 x 4 = 512 bytes, the first 256 for pixels and the other 256
    // for padding.
    const int w = 64, h = 48;
    const Payload reply = render(renderRequest(w, h, defaultText, 2));
    ASSERT_EQ(reply.size(), size_t(8 + h * 2 * w * 4));
    EXPECT_TRUE(reply == expectedReply(w, h, defaultRecord(), 2));
    for (int y = 0; y < h; ++y) {
        // Skips the status bytes, y whole rows and this row's pixels: for row 0 the padding starts
        // at byte 8 + 256 = 264.
        const uint8_t* padding = reply.data() + 8 + y * 2 * w * 4 + w * 4;
        EXPECT_EQ(std::vector<uint8_t>(padding, padding + w * 4), std::vector<uint8_t>(w * 4, 0))
            << "row " << y;
    }
}

TEST_F(RendererTest, SmallFramesAreAnsweredAsFailedWithTheirFullSize)
{
    struct Case
    {
        int width, height;
        size_t size;
        uint8_t failed;
    };
    // The effect needs at least 10 pixels each way, so 10 x 9 fails and 10 x 10 passes. The size
    // follows the request either way: 9 x 9 gives 8 + 324 = 332, and a side of 0 leaves just the
    // status bytes.
    for (const Case& c : {Case{9, 9, 332, 1}, Case{0, 7, 8, 1}, Case{7, 0, 8, 1},
                          Case{10, 9, 368, 1}, Case{10, 10, 408, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Payload reply = render(renderRequest(c.width, c.height, defaultText));
        ASSERT_EQ(reply.size(), c.size);
        const auto view = VRPC::read_render_reply(reply.data(), reply.size());
        // The request itself was valid, so result stays 0 and only failed tells of the refusal.
        EXPECT_EQ(view.header.result, 0);
        EXPECT_EQ(view.header.failed, c.failed);
        if (c.failed) {
            EXPECT_EQ(Payload(reply.begin() + 8, reply.end()), Payload(c.size - 8, 0));
        }
    }
}

// Individual values far from any preset, each at an extreme of its range.
VRPC::ParamTree extremeValues(int32_t presetChoice)
{
    VRPC::ParamTree values = defaultValues();
    setValue(values, 1, presetChoice);
    for (int32_t id : {4, 5, 6, 7, 9, 13, 14, 15, 17, 26, 35, 36, 40, 41})
        setValue(values, id, 100);
    for (int32_t id : {8, 16})
        setValue(values, id, 25);
    for (int32_t id : {20, 21, 22})
        setValue(values, id, -100);
    for (int32_t id : {30, 31, 32})
        setValue(values, id, 180);
    // A shown angle comes out 90 higher in the record, so this becomes a noiseAngle of 270.
    setValue(values, 37, 180);
    setValue(values, 42, 9999);
    return values;
}

TEST_F(RendererTest, HostKindFourRendersTheChosenBuiltinPreset)
{
    hostKind = 4;
    // The individual values are extreme, so one that slipped through beside the preset would
    // change the pixels.
    const std::string text = VRPC::serialize(extremeValues(5));
    // Choice 5 is index 3: choices count from 2, because 1 stands for no preset.
    FilterParams preset = presetToParams(builtinPresets()[3]);
    clampToRanges(preset);
    EXPECT_TRUE(render(renderRequest(64, 48, text)) == expectedReply(64, 48, preset));
}

TEST_F(RendererTest, PresetChoiceIsIgnoredOutsideItsRangeOrHostKind)
{
    struct Case
    {
        int kind;
        int32_t choice;
    };
    // The first four rows have the right host kind but a choice outside the range, the last two a
    // valid choice under another kind. The row with 69 holds only while there are at most 67
    // presets, since the highest choice is their number plus 1.
    for (const Case& c : {Case{4, 0}, Case{4, 1}, Case{4, 69}, Case{4, -3}, Case{3, 5}, Case{1, 5}}) {
        SCOPED_TRACE("host kind " + std::to_string(c.kind) + ", preset " + std::to_string(c.choice));
        hostKind = c.kind;
        const FilterParams params = renderParams(extremeValues(c.choice));
        EXPECT_EQ(params.sharpSigma, 100);
        EXPECT_EQ(params.fractalRadius, 25);
        EXPECT_EQ(params.brightness, -100);
        EXPECT_EQ(params.deformSeed, 9999);
        EXPECT_EQ(params.noiseAngle, 270);
    }
    // The loop left the kind at 1, under which the choices below would be ignored.
    hostKind = 4;
    EXPECT_TRUE(differingFields(renderParams(extremeValues(2)),
                                presetToParams(builtinPresets().front())).empty());
    const int last = int(builtinPresets().size()) + 1;
    EXPECT_TRUE(differingFields(renderParams(extremeValues(last)),
                                presetToParams(builtinPresets().back())).empty());
}

TEST_F(RendererTest, OutOfRangeValuesRenderAsTheirClampedRecord)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, double>> values;
        // Changes the default record into the expected one; a plain function pointer is enough
        // because the lambdas capture nothing.
        void (*expect)(FilterParams&);
    };
    const std::vector<Case> cases = {
        {"sharpSigma 500", {{4, 500}}, [](FilterParams& p) { p.sharpSigma = 100; }},
        {"fractalRadius 0", {{8, 0}}, [](FilterParams& p) { p.fractalRadius = 2; }},
        {"wavelen 0 with refraction 50", {{41, 0}, {40, 50}},
         [](FilterParams& p) {
             // The lower end of this range is 5, so 0 is lifted and not kept.
             p.deformWavelen = 5;
             p.deformRefraction = 50;
         }},
        {"hue 999", {{32, 999}}, [](FilterParams& p) { p.hueShiftTotal = 180; }},
        {"shown angle 150 with grain", {{37, 150}, {35, 60}},
         [](FilterParams& p) {
             // 150 + 90 = 240, within the range.
             p.noiseAngle = 240;
             p.noiseAmount = 60;
         }},
        {"shown angle 400 with grain", {{37, 400}, {35, 60}},
         [](FilterParams& p) {
             // A shown 400 ends at the upper limit of 270, the same as a shown 180.
             p.noiseAngle = 270;
             p.noiseAmount = 60;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VRPC::ParamTree values = defaultValues();
        for (const auto& [id, value] : c.values)
            setValue(values, id, value);
        FilterParams expected = defaultRecord();
        c.expect(expected);
        // The first check looks at the record alone, the second sends the same values through the
        // text form and the whole request.
        EXPECT_TRUE(differingFields(renderParams(values), expected).empty());
        EXPECT_TRUE(render(renderRequest(64, 48, VRPC::serialize(values)))
                    == expectedReply(64, 48, expected));
    }
}

// Without any value every reader falls back, and the clamp lifts the zeros to the ranges.
TEST_F(RendererTest, UnreadableValuesRenderWithTheClampedFallbackRecord)
{
    FilterParams fallback;
// Zeroes each listed number. The flags and the colour are not in that list and are set separately
// below.
#define VYRO_ZERO(field) fallback.field = 0;
    VYRO_FILTER_PARAMS_NUMBERS(VYRO_ZERO)
#undef VYRO_ZERO
    fallback.useInverting = fallback.addUseInverting = fallback.colorize = false;
    // From here on come the fields for which 0 is not the result: the clamp raises six of them to
    // their lower limits, and a shown angle of 0 turns into 90.
    fallback.sharpSigma = 1;
    fallback.fractalRadius = 2;
    fallback.addSharpSigma = 1;
    fallback.addFractalRadius = 2;
    fallback.colorizeAmount = 1;
    fallback.deformWavelen = 5;
    fallback.noiseAngle = 90;
    fallback.colorizeColor = QColor(0, 0, 0, 255);

    for (const std::string& text : {std::string(), std::string("{{{ not a values text \"")}) {
        SCOPED_TRACE("prm_str \"" + text + "\"");
        EXPECT_TRUE(render(renderRequest(32, 24, text)) == expectedReply(32, 24, fallback));
        EXPECT_NE(traceText().find("getSliderValue() failed for id 4"), std::string::npos);
        // Without this, the second pass could find the line that the first pass logged.
        QFile::remove(QString::fromStdString(logPath));
    }
}

TEST_F(RendererTest, RequestsThatCannotBeServedGetTheFailureReply)
{
    const Payload good = renderRequest(16, 12, "abc");
    // Shows that the unchanged request is served, so each failure below comes from the one thing
    // its row alters.
    ASSERT_EQ(render(good).size(), size_t(8 + 16 * 12 * 4));
    // Takes the payload by value, so good stays unchanged and calls can be nested to alter several
    // fields.
    const auto put32 = [](Payload p, size_t at, int32_t v) {
        std::memcpy(p.data() + at, &v, 4);
        return p;
    };
    const auto put8 = [](Payload p, size_t at, uint8_t v) {
        p[at] = v;
        return p;
    };
    struct Case
    {
        const char* what;
        Payload request;
    };
    // Offsets 0, 4, 32 and 37 hold width, height, prmLen and pixelScale. 0xFF reads as -1 in the
    // signed scale. 40000 x 40000 would need 6.4 billion bytes of pixels. The last row has height
    // 0 and thus no pixels at all, yet is refused because a single row would be 127 x
    // 2,147,483,647 x 4 bytes.
    const std::vector<Case> cases = {
        {"39 bytes", Payload(good.begin(), good.begin() + 39)},
        {"empty", Payload()},
        {"width -1", put32(good, 0, -1)},
        {"height -1", put32(good, 4, -1)},
        {"prmLen -1", put32(good, 32, -1)},
        {"prmLen = xlen", put32(good, 32, int32_t(good.size()))},
        {"pixelScale 0", put8(good, 37, 0)},
        {"pixelScale 0xFF", put8(good, 37, 0xFF)},
        {"one byte short", Payload(good.begin(), good.end() - 1)},
        {"40000 x 40000", put32(put32(good, 0, 40000), 4, 40000)},
        {"row bytes beyond int", put32(put32(put8(good, 37, 127), 0, 0x7FFFFFFF), 4, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(render(c.request), kFailedReply);
    }
}

TEST(RenderReplyLimit, LargestSendableReplyIsAccepted)
{
    struct Case
    {
        int32_t width, height;
        int8_t pixelScale;
        bool fits;
    };
    // 8 + 2 x 18,821,071 x 4 is exactly the largest payload a mailbox carries.
    for (const Case& c : {Case{1920, 1080, 1, true}, Case{18821071, 2, 1, true},
                          Case{18821072, 2, 1, false}, Case{9410536, 2, 2, false},
                          Case{40000, 40000, 1, false}, Case{0x7FFFFFFF, 0, 127, false},
                          Case{0x7FFFFFFF, 0, 1, false}, Case{0, 0x7FFFFFFF, 1, true}}) {
        // Only the header is judged, so nothing is allocated. The limit is 150,568,576 bytes: one
        // more column in two rows adds 8 and no longer fits, and 9,410,536 at scale 2 comes to the
        // same excess. A zero height does not excuse a row too long for an int, whereas a zero
        // width fits at any height.
        VRPC::RenderHeader header;
        header.width = c.width;
        header.height = c.height;
        header.pixelScale = c.pixelScale;
        EXPECT_EQ(renderReplyFits(header), c.fits)
            << c.width << " x " << c.height << " scale " << int(c.pixelScale);
    }
}

// Renders through launchRender with the replies captured.
class RenderThreadTest : public RendererTest
{
protected:
    void launch(uint64_t replyTo, int width = 32, int height = 24)
    {
        auto msg = std::make_unique<VRPC::Message>();
        msg->type = VRPC::M2S_Render;
        msg->replyTo = replyTo;
        msg->extra = renderRequest(width, height, defaultText);
        // Set by hand to match extra, as no connection fills in the message here.
        msg->xlen = int32_t(msg->extra.size());
        ASSERT_TRUE(launchRender(std::move(msg)));
    }

    // Constructed before SetUp and destroyed after TearDown, so it is in place for the whole test.
    ReplyCapture capture;
};

TEST_F(RenderThreadTest, FilterFailuresAreAnsweredAndTheNextRenderWorks)
{
    struct Case
    {
        const char* what;
        RenderFilter filter;
        const char* logged;
    };
    // The last row throws an int, which a handler for std::exception alone would let through.
    const std::vector<Case> cases = {
        {"exception",
         [](int, int, const uint8_t*, int, uint8_t*, int, const FilterParams&) -> bool {
             throw std::runtime_error("injected");
         },
         "vrpc_renderer() failed: injected\n"},
        {"bad_alloc",
         [](int, int, const uint8_t*, int, uint8_t*, int, const FilterParams&) -> bool {
             throw std::bad_alloc();
         },
         "vrpc_renderer() failed: std::bad_alloc\n"},
        {"not an exception",
         [](int, int, const uint8_t*, int, uint8_t*, int, const FilterParams&) -> bool { throw 7; },
         "vrpc_renderer() failed: unknown exception\n"},
    };
    // Replies pile up over the rows, two per row: the second row waits for 3 and 4 and then reads
    // indexes 2 and 3.
    size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRenderFilterForTesting(c.filter);
        launch(100);
        // The reply has to arrive before the filter is reset; otherwise the render thread might
        // pick up the normal filter and succeed.
        ASSERT_TRUE(capture.waitFor(++expected));
        setRenderFilterForTesting(nullptr);
        launch(200);
        ASSERT_TRUE(capture.waitFor(++expected));
        // A reply can arrive while its render still counts as in flight, so the count is read only
        // after the wait.
        ASSERT_TRUE(waitRendersIdle(std::chrono::seconds(30)));
        EXPECT_EQ(rendersInFlight(), 0);

        const auto replies = capture.replies();
        const auto& failed = replies[expected - 2];
        const auto& next = replies[expected - 1];
        EXPECT_EQ(failed.type, VRPC::S2M_Rendered);
        EXPECT_EQ(failed.replyTo, 100u);
        EXPECT_EQ(failed.bytes, kFailedReply);
        EXPECT_EQ(next.replyTo, 200u);
        // A complete, correct frame shows that the failure before it left nothing behind.
        EXPECT_TRUE(next.bytes == expectedReply(32, 24, defaultRecord()));
        // The log keeps growing, but each row searches for a different text, so an earlier row
        // cannot satisfy it.
        EXPECT_NE(traceText().find(c.logged), std::string::npos);
    }
}

TEST_F(RenderThreadTest, IdleWaitEndsOnlyWhenTheRenderHasFinished)
{
    // The filter owns what it touches: when a wait below fails, the render thread may still
    // be on its way into it after the test has returned. The release promise stays here, so
    // that its end also lets such a thread go.
    std::promise<void> release;
    auto entered = std::make_shared<std::promise<void>>();
    std::future<void> hasEntered = entered->get_future();
    setRenderFilterForTesting(
        [entered, released = release.get_future().share()](int, int, const uint8_t*, int, uint8_t*,
                                                            int, const FilterParams&) {
            // A promise can be set only once, so this filter serves a single render; a second
            // would throw here.
            entered->set_value();
            released.wait();
            return false;
        });
    launch(1);
    // A request the render thread refuses is answered without reaching the filter. Starting
    // a thread takes milliseconds, so the bound only ends a wait that went wrong.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (hasEntered.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        // Stops at once when a reply is there already, since the filter would then never be
        // entered.
        if (!capture.replies().empty() || std::chrono::steady_clock::now() >= deadline) {
            // Releases the filter first in case it was entered just now; the wait would otherwise
            // run its full time.
            release.set_value();
            waitRendersIdle(std::chrono::seconds(60));
            FAIL() << "the render never reached the filter; replies: " << capture.replies().size();
        }
    }
    // The render is held inside the filter, so the count is exactly 1 and the short wait below has
    // to time out.
    EXPECT_EQ(rendersInFlight(), 1);
    EXPECT_FALSE(waitRendersIdle(std::chrono::milliseconds(100)));
    release.set_value();
    EXPECT_TRUE(waitRendersIdle(std::chrono::seconds(30)));
    ASSERT_EQ(capture.replies().size(), 1u);
    // The filter returned false, which is reported in the failed byte.
    EXPECT_EQ(capture.replies()[0].bytes[4], 1);
}

TEST_F(RendererTest, TraceLineNamesTheRequest)
{
    Payload request = renderRequest(12, 10, "abcd");
    const int32_t sample[4] = {1, 2, 3, 4};
    // Fills header bytes 8 to 23 with four numbers, which the trace prints as 1/2,3/4.
    std::memcpy(request.data() + 8, sample, sizeof sample);
    auto msg = std::make_unique<VRPC::Message>();
    msg->extra = request;
    ReplyCapture capture;
    // Runs on this thread and gives up ownership of the message, so the log and the reply can be
    // checked without waiting.
    vrpc_renderer(msg.release());
    EXPECT_NE(traceText().find("vrpc_renderer() prm_str 4 chars\nsize 12x10 sample (1/2,3/4)\n"),
              std::string::npos);
    EXPECT_EQ(capture.replies().size(), 1u);
}

} // namespace
