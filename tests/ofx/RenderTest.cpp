#include "tests/ofx/ImageSamples.h"
#include "tests/ofx/PluginServerFixture.h"

#include "VRPC/Linux/ChildProcess.h"
#include "VRPC/ParamTree.h"
#include "VRPC/TimeLimits.h"
#include "ofx/Connection.h"
#include "ofx/HostSuites.h"
#include "ofx/ParamChanges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <thread>

extern "C" int OfxGetNumberOfPlugins(void);
extern "C" OfxPlugin* OfxGetPlugin(int nth);

using namespace Kesto::OFXTest;
using testing::HasSubstr;

namespace {

constexpr uint8_t kUntouched = 0xAB;

uint8_t pattern(int seed, int x, int y, int c)
{
    return uint8_t(seed * 31 + x * 7 + y * 13 + c * 29);
}

void putFloat(Image& image, int x, int y, int c, float f)
{
    std::memcpy(image.pixel(x, y) + 4 * c, &f, 4);
}

// What the inverting fake server gives back for a host sample, in the output's depth.
void putInverted(Image& image, int x, int y, int c, uint8_t v)
{
    put_sample(image, x, y, c, c == 3 ? v : uint8_t(255 - v));
}

class RenderTest : public PluginServerTest {
protected:
    // Fresh images on the instance's clips: the source filled with the pattern, the
    // output with a marker.
    void setImages(Effect* effect, const ImageSpec& in, const ImageSpec& out, int seed = 0)
    {
        source = std::make_shared<Image>(in);
        // An image of a depth the host cannot lay out has no memory to fill.
        const int rows = source->bytesPerPixel() > 0 ? in.bounds.y2 : in.bounds.y1;
        for (int y = in.bounds.y1; y < rows; ++y)
            for (int x = in.bounds.x1; x < in.bounds.x2; ++x)
                for (int c = 0; c < samples_of(in); ++c)
                    put_sample(*source, x, y, c, pattern(seed, x, y, c));
        output = std::make_shared<Image>(out);
        output->memory().assign(output->memory().size(), kUntouched);
        effect->clip("Source")->setImage(source);
        effect->clip("Output")->setImage(output);
    }

    // The output's memory as the fake server's answer should leave it.
    std::vector<uint8_t> expectedOutput(const OfxRectI& window, int seed = 0)
    {
        Image expected(output->spec());
        expected.memory().assign(expected.memory().size(), kUntouched);
        const bool sourceAlpha = samples_of(source->spec()) == 4;
        for (int y = window.y1; y < window.y2; ++y)
            for (int x = window.x1; x < window.x2; ++x)
                for (int c = 0; c < samples_of(output->spec()); ++c)
                    putInverted(expected, x, y, c, c == 3 && !sourceAlpha ? 255 : pattern(seed, x, y, c));
        return expected.memory();
    }

    int renders() const { return serverLinesStartingWith("render="); }
    int serverLinesStartingWith(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& line : serverLog())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }

    std::shared_ptr<Image> source;
    std::shared_ptr<Image> output;
};

ImageSpec spec(OfxRectI bounds, const char* depth, const char* components, int padding = 0, bool negative = false)
{
    return ImageSpec{bounds, depth, components, padding, negative};
}

} // namespace

TEST_F(RenderTest, FramesComeBackInTheOutputsLayout)
{
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    const OfxRectI bounds{-3, 7, 21, 20};
    struct Row {
        const char* inDepth;
        const char* inComponents;
        const char* outDepth;
        const char* outComponents;
    } rows[] = {
        {kOfxBitDepthShort, kOfxImageComponentRGB, kOfxBitDepthFloat, kOfxImageComponentRGBA},
        {kOfxBitDepthByte, kOfxImageComponentRGBA, kOfxBitDepthByte, kOfxImageComponentRGBA},
        {kOfxBitDepthFloat, kOfxImageComponentRGBA, kOfxBitDepthShort, kOfxImageComponentRGB},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.inDepth) + row.inComponents + " -> " + row.outDepth + row.outComponents);
        setImages(instance, spec(bounds, row.inDepth, row.inComponents, 16),
                  spec(bounds, row.outDepth, row.outComponents, 13, true));
        const OfxRectI window{-1, 8, 20, 19};
        ASSERT_EQ(host.render(instance, 3.0, window), kOfxStatOK);
        EXPECT_EQ(output->memory(), expectedOutput(window));
        EXPECT_EQ(host.unreleasedImages(), 0);
    }
}

TEST_F(RenderTest, OnePixelSendsHeaderValuesAndOnePixel)
{
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    setImages(instance, spec({0, 0, 1, 1}, kOfxBitDepthByte, kOfxImageComponentRGBA),
              spec({0, 0, 1, 1}, kOfxBitDepthByte, kOfxImageComponentRGBA));
    ASSERT_EQ(host.render(instance, 0.0, {0, 0, 1, 1}), kOfxStatOK);
    const size_t prmLen = Kesto::OFX::collectParamValues(instance->handle(), 0.0).size();
    ASSERT_GT(prmLen, 0u);
    EXPECT_EQ(serverLinesStartingWith("render=" + std::to_string(44 + prmLen)), 1);
    EXPECT_THAT(trace(), HasSubstr("data.size = 40 + " + std::to_string(prmLen) +
                                   " + 1 * 1 * 4 = " + std::to_string(44 + prmLen) + "\n"));
}

TEST_F(RenderTest, ValuesAreReadAtTheRenderTimeUnlessItIsNegative)
{
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    setImages(instance, spec({0, 0, 2, 2}, kOfxBitDepthByte, kOfxImageComponentRGBA),
              spec({0, 0, 2, 2}, kOfxBitDepthByte, kOfxImageComponentRGBA));
    // One parameter of every value kind, keyed at 0 and at 5 and with a third value as the
    // current one; each value shows in the values text as written below.
    struct Animated {
        int id;
        std::vector<double> now, at0, at5;
        const char *sentNow, *sent0, *sent5;
    };
    const Animated animated[] = {
        {1, {0}, {2}, {4}, "1", "3", "5"},                                           // combobox
        {3, {0}, {1}, {0}, "false", "true", "false"},                                // checkbox
        {4, {2.5}, {1.25}, {3.75}, "2.5", "1.25", "3.75"},                           // slider
        {27, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, "4278190080", "4294901760", "4278190335"}, // color
        {37, {90}, {45}, {180}, "90", "45", "180"},                                  // angle
    };
    for (const Animated& a : animated) {
        Param* param = instance->params().find("P_" + std::to_string(a.id));
        ASSERT_NE(param, nullptr) << a.id;
        param->setValue(a.now);
        param->setValueAt(0.0, a.at0);
        param->setValueAt(5.0, a.at5);
    }
    for (const double time : {0.0, 5.0, -1.0}) {
        SCOPED_TRACE("time " + std::to_string(time));
        ASSERT_EQ(host.render(instance, time, {0, 0, 2, 2}), kOfxStatOK);
        std::map<int, std::string> sent;
        for (const auto& node : Kesto::VRPC::deserialize(lastValuesText()))
            sent[node.second.get<int>("id", -1)] = node.second.get<std::string>("value", "(none)");
        for (const Animated& a : animated) {
            const char* value = time == 0.0 ? a.sent0 : time == 5.0 ? a.sent5 : a.sentNow;
            EXPECT_EQ(sent[a.id], value) << "id " << a.id;
        }
    }
}

TEST_F(RenderTest, FaultyRepliesFailAndLeaveTheOutput)
{
    for (const char* mode : {"invert,short-reply", "invert,result-1", "invert,failed-1", "no-server"}) {
        SCOPED_TRACE(mode);
        Kesto::OFX::reset_plugin_state_for_testing();
        Kesto::OFX::reset_host_for_testing();
        setMode(mode);
        TestHost h;
        h.usePlugin(OfxGetPlugin(0));
        ASSERT_EQ(h.load(), kOfxStatOK);
        ASSERT_EQ(h.describe(), kOfxStatOK);
        ASSERT_EQ(h.describeInContext(), kOfxStatOK);
        Effect* instance = h.createInstance();
        ASSERT_NE(instance, nullptr);
        setImages(instance, spec({0, 0, 12, 10}, kOfxBitDepthByte, kOfxImageComponentRGBA),
                  spec({0, 0, 12, 10}, kOfxBitDepthFloat, kOfxImageComponentRGB));
        if (std::string(mode) == "no-server")
            Kesto::OFX::doneConnection(); // the reply of a shut-down connection is empty
        const std::vector<uint8_t> before = output->memory();
        EXPECT_EQ(h.render(instance, 0.0, {0, 0, 12, 10}), kOfxStatFailed);
        EXPECT_EQ(output->memory(), before);
        EXPECT_EQ(h.unreleasedImages(), 0);
    }
}

TEST_F(RenderTest, ImagesThePlugInCannotUseFailTheRender)
{
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    const OfxRectI b{0, 0, 12, 10};
    struct Row {
        const char* what;
        ImageSpec in;
        ImageSpec out;
        bool noSource;
        bool noOutput;
    } rows[] = {
        {"half depth", spec(b, "OfxBitDepthHalf", kOfxImageComponentRGBA),
         spec(b, kOfxBitDepthByte, kOfxImageComponentRGBA), false, false},
        {"alpha only", spec(b, kOfxBitDepthByte, kOfxImageComponentRGBA),
         spec(b, kOfxBitDepthByte, "OfxImageComponentAlpha"), false, false},
        {"no source", spec(b, kOfxBitDepthByte, kOfxImageComponentRGBA),
         spec(b, kOfxBitDepthByte, kOfxImageComponentRGBA), true, false},
        {"no output", spec(b, kOfxBitDepthByte, kOfxImageComponentRGBA),
         spec(b, kOfxBitDepthByte, kOfxImageComponentRGBA), false, true},
        {"null data", spec(b, kOfxBitDepthByte, kOfxImageComponentRGBA),
         spec(b, kOfxBitDepthByte, kOfxImageComponentRGBA), false, false},
    };
    rows[4].out.nullData = true;
    for (const Row& row : rows) {
        setImages(instance, row.in, row.out);
        if (row.noSource)
            instance->clip("Source")->setImage(nullptr);
        if (row.noOutput)
            instance->clip("Output")->setImage(nullptr);
        const std::vector<uint8_t> before = output->memory();
        EXPECT_EQ(host.render(instance, 0.0, b), kOfxStatFailed) << row.what;
        EXPECT_EQ(output->memory(), before) << row.what;
        EXPECT_EQ(host.unreleasedImages(), 0) << row.what;
    }
    EXPECT_EQ(renders(), 0);
}

TEST_F(RenderTest, WindowsBeyondTheImagesAndEmptyWindows)
{
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    setImages(instance, spec({2, 2, 14, 12}, kOfxBitDepthShort, kOfxImageComponentRGBA),
              spec({0, 0, 12, 10}, kOfxBitDepthByte, kOfxImageComponentRGBA, 8));
    // Larger than both: only what lies in each image is read or written.
    ASSERT_EQ(host.render(instance, 0.0, {-5, -5, 20, 20}), kOfxStatOK);
    Image expected(output->spec());
    expected.memory().assign(expected.memory().size(), kUntouched);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < 4; ++c) {
                const bool inSource = x >= 2 && y >= 2;
                // Pixels with no source are zero on the wire, then inverted.
                const uint8_t wire = inSource ? pattern(0, x, y, c) : 0;
                putInverted(expected, x, y, c, wire);
            }
    EXPECT_EQ(output->memory(), expected.memory());
    EXPECT_EQ(renders(), 1);

    for (OfxRectI window :
         {OfxRectI{0, 0, 0, 10}, OfxRectI{0, 0, 12, 0}, OfxRectI{5, 0, 2, 10}, OfxRectI{0, 9, 12, 2}}) {
        const std::vector<uint8_t> before = output->memory();
        EXPECT_EQ(host.render(instance, 0.0, window), kOfxStatOK);
        EXPECT_EQ(output->memory(), before);
    }
    EXPECT_EQ(renders(), 1) << "an empty window sends nothing";
    EXPECT_EQ(host.unreleasedImages(), 0);
}

TEST_F(RenderTest, FloatSamplesOutsideTheRangeAreClamped)
{
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    setImages(instance, spec({0, 0, 1, 1}, kOfxBitDepthFloat, kOfxImageComponentRGBA),
              spec({0, 0, 1, 1}, kOfxBitDepthByte, kOfxImageComponentRGBA));
    putFloat(*source, 0, 0, 0, std::numeric_limits<float>::quiet_NaN());
    putFloat(*source, 0, 0, 1, std::numeric_limits<float>::infinity());
    putFloat(*source, 0, 0, 2, -std::numeric_limits<float>::infinity());
    putFloat(*source, 0, 0, 3, 1.5f);
    ASSERT_EQ(host.render(instance, 0.0, {0, 0, 1, 1}), kOfxStatOK);
    EXPECT_THAT(std::vector<uint8_t>(output->memory().begin(), output->memory().begin() + 4),
                testing::ElementsAre(255, 0, 255, 255));
}

TEST_F(RenderTest, FrameTooLargeForTheMailboxIsRefusedBeforeAllocating)
{
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    setImages(instance, spec({0, 0, 2, 2}, kOfxBitDepthByte, kOfxImageComponentRGBA),
              spec({0, 0, 2, 2}, kOfxBitDepthByte, kOfxImageComponentRGBA));
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    // The last ones have sides that do not fit an int.
    for (OfxRectI window : {OfxRectI{0, 0, 7000, 6000}, OfxRectI{lo, lo, hi, hi}, OfxRectI{lo, 0, hi, 1},
                            OfxRectI{0, lo, 1, hi}}) {
        SCOPED_TRACE(testing::Message() << window.x1 << "," << window.y1 << "," << window.x2 << "," << window.y2);
        EXPECT_EQ(host.render(instance, 0.0, window), kOfxStatErrUnknown);
    }
    EXPECT_THAT(trace(), HasSubstr("[M]: Exception caught: send_message_sync -- too big data\n"));
    EXPECT_EQ(host.unreleasedImages(), 0);
    EXPECT_EQ(renders(), 0);

    // Inverted extreme windows are empty, not huge: nothing is sent, nothing written.
    const std::vector<uint8_t> before = output->memory();
    for (OfxRectI window : {OfxRectI{hi, lo, lo, hi}, OfxRectI{lo, hi, hi, lo}})
        EXPECT_EQ(host.render(instance, 0.0, window), kOfxStatOK);
    EXPECT_EQ(output->memory(), before);
    EXPECT_EQ(renders(), 0);
}

// Renders of several instances on several threads each get their own frame back.
TEST_F(RenderTest, ConcurrentRendersGetTheirOwnFrames)
{
    setMode("invert,slow=2");
    ASSERT_NE(loadAndCreate(), nullptr);
    constexpr int kThreads = 8;
    constexpr int kFrames = 20;
    std::vector<Effect*> instances;
    for (int t = 0; t < kThreads; ++t)
        instances.push_back(host.createInstance());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const OfxRectI b{0, 0, 24, 16};
            for (int f = 0; f < kFrames; ++f) {
                const int seed = t * kFrames + f;
                auto in = std::make_shared<Image>(spec(b, kOfxBitDepthByte, kOfxImageComponentRGBA));
                auto out = std::make_shared<Image>(spec(b, kOfxBitDepthByte, kOfxImageComponentRGBA));
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 24; ++x)
                        for (int c = 0; c < 4; ++c)
                            in->pixel(x, y)[c] = pattern(seed, x, y, c);
                instances[t]->clip("Source")->setImage(in);
                instances[t]->clip("Output")->setImage(out);
                if (host.render(instances[t], double(f), b) != kOfxStatOK) {
                    ++wrong;
                    continue;
                }
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 24; ++x)
                        for (int c = 0; c < 4; ++c) {
                            const uint8_t v = pattern(seed, x, y, c);
                            if (out->pixel(x, y)[c] != (c == 3 ? v : uint8_t(255 - v)))
                                ++wrong;
                        }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(renders(), kThreads * kFrames);
}

// A server whose handler hangs holds the slot: the next request gives up after the slot's
// limit and stops the connection, while the server process lives on. That connection is
// of no more use, so a reload replaces it, ending the hung server.
TEST_F(RenderTest, ConnectionStoppedByASlotTimeOutIsReplacedAtTheNextLoad)
{
    setMode("invert,hang-on-dialog");
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    const int hung = child_pids().at(0);
    Kesto::VRPC::TimeLimits limits = Kesto::VRPC::time_limits();
    limits.slot = std::chrono::milliseconds(500);
    Kesto::VRPC::set_time_limits_for_testing(limits);
    std::thread about([&] { host.instanceChanged(instance, "about"); });
    EXPECT_TRUE(wait_for([&] { return serverLines("message=4") == 1; }));
    setImages(instance, spec({0, 0, 12, 10}, kOfxBitDepthByte, kOfxImageComponentRGBA),
              spec({0, 0, 12, 10}, kOfxBitDepthByte, kOfxImageComponentRGBA));
    EXPECT_EQ(host.render(instance, 0.0, {0, 0, 12, 10}), kOfxStatFailed);
    about.join();
    Kesto::VRPC::set_time_limits_for_testing(Kesto::VRPC::TimeLimits{});
    EXPECT_THAT(alerts(), testing::Contains(testing::HasSubstr("Writer: s_empty.timed_wait() failed")));
    EXPECT_EQ(child_pids(), std::vector<int>{hung});

    setMode("invert");
    EXPECT_EQ(host.unload(), kOfxStatOK);
    ASSERT_EQ(host.load(), kOfxStatOK);
    EXPECT_EQ(serverLines("ready"), 2);
    EXPECT_EQ(process_state(hung), 0) << "the hung server was not ended";
    ASSERT_EQ(host.render(instance, 0.0, {0, 0, 12, 10}), kOfxStatOK);
    EXPECT_EQ(output->memory(), expectedOutput({0, 0, 12, 10}));
    Kesto::OFX::doneConnection();
    EXPECT_TRUE(child_pids().empty());
}

// A failed start whose mailbox files cannot be removed: an eraser retries them for seconds.
// The host loads the plug-in again meanwhile; the new connection must not trip over the old
// files, whose eraser could otherwise also take the new ones.
TEST_F(RenderTest, ReloadKeepsClearOfMailboxFilesThatCouldNotBeRemoved)
{
    setMode("block-and-exit");
    EXPECT_EQ(host.load(), kOfxStatFailed);
    std::vector<std::string> blocked;
    for (const std::string& name : mailbox_files(process_rpc_dir()))
        blocked.push_back(process_rpc_dir() + "/" + name);
    ASSERT_EQ(blocked.size(), 2u);

    setMode("invert");
    EXPECT_EQ(host.unload(), kOfxStatOK);
    ASSERT_EQ(host.load(), kOfxStatOK);
    EXPECT_EQ(mailbox_files(process_rpc_dir()).size(), 4u);
    ASSERT_EQ(host.describe(), kOfxStatOK);
    ASSERT_EQ(host.describeInContext(), kOfxStatOK);
    Effect* instance = host.createInstance();
    ASSERT_NE(instance, nullptr);
    setImages(instance, spec({0, 0, 12, 10}, kOfxBitDepthByte, kOfxImageComponentRGBA),
              spec({0, 0, 12, 10}, kOfxBitDepthByte, kOfxImageComponentRGBA));
    ASSERT_EQ(host.render(instance, 0.0, {0, 0, 12, 10}), kOfxStatOK);
    EXPECT_EQ(output->memory(), expectedOutput({0, 0, 12, 10}));
    Kesto::OFX::doneConnection();
    EXPECT_TRUE(child_pids().empty());
    for (const std::string& path : blocked)
        ::rmdir(path.c_str());
}

// A server that dies stays dead within one load: later renders and load actions fail or
// return at once without a new server. Once the host has unloaded the plug-in and loads it
// again, a new server starts and renders; a server still running is kept over such a
// reload, and one that dies after it stays dead again until the next.
TEST_F(RenderTest, ServerThatDiesDuringARenderFailsItUntilTheHostLoadsAgain)
{
    setMode("invert,die-in-render");
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    setImages(instance, spec({0, 0, 12, 10}, kOfxBitDepthByte, kOfxImageComponentRGBA),
              spec({0, 0, 12, 10}, kOfxBitDepthByte, kOfxImageComponentRGBA));
    const std::vector<uint8_t> before = output->memory();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.render(instance, 0.0, {0, 0, 12, 10}), kOfxStatFailed);
    // The peer is checked every 5 s; a render that missed the death would wait forever. The
    // margin is for a loaded machine and a sanitizer build.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(output->memory(), before);
    const auto again = std::chrono::steady_clock::now();
    EXPECT_EQ(host.render(instance, 0.0, {0, 0, 12, 10}), kOfxStatFailed);
    // At once: well below another 5 s wait for the peer. Failing on the dead connection
    // takes milliseconds, under a sanitizer on a loaded machine too.
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(3));
    EXPECT_EQ(host.load(), kOfxStatOK);
    EXPECT_EQ(host.render(instance, 0.0, {0, 0, 12, 10}), kOfxStatFailed);
    EXPECT_EQ(serverLines("ready"), 1) << "a new server within one load";

    setMode("invert");
    EXPECT_EQ(host.unload(), kOfxStatOK);
    ASSERT_EQ(host.load(), kOfxStatOK);
    EXPECT_EQ(serverLines("ready"), 2);
    ASSERT_EQ(child_pids().size(), 1u) << "the dead server is reaped, the new one runs";
    ASSERT_EQ(host.render(instance, 0.0, {0, 0, 12, 10}), kOfxStatOK);
    EXPECT_EQ(output->memory(), expectedOutput({0, 0, 12, 10}));

    const int running = child_pids()[0];
    EXPECT_EQ(host.unload(), kOfxStatOK);
    EXPECT_EQ(host.load(), kOfxStatOK);
    EXPECT_EQ(child_pids(), std::vector<int>{running}) << "a running server is kept over a reload";
    ::kill(running, SIGKILL);
    ASSERT_TRUE(wait_for([&] {
        const char state = process_state(running);
        return state == 'Z' || state == 0;
    }));
    EXPECT_EQ(host.load(), kOfxStatOK);
    EXPECT_EQ(serverLines("ready"), 2) << "a new server within one load";
    // The teardown reaps it: no zombie is left.
    Kesto::OFX::doneConnection();
    EXPECT_TRUE(child_pids().empty());
}

namespace {

// Servers found beside one that has just been started: running, or ended but not yet
// collected, which would mean that the connection before was not yet done with its own.
std::atomic<int> serversAlongside{0};

void countServersAlongside(pid_t started)
{
    for (int pid : child_pids()) {
        if (pid != started && process_state(pid) != 0)
            ++serversAlongside;
    }
}

} // namespace

// A render waits in the connection when its server dies, and the host starts over while
// that render is still in flight: it unloads and loads the plug-in, or opens the module
// again and loads it. Stopping the old connection wakes the render, whose thread lets go of
// the old connection at a moment of its own; here it lets go only once the load has gone
// as far as it can without that: it has made its new connection, or waits for the old one
// to end. The old connection's end must not reach the new one: every reload connects and
// renders, one server runs at a time, and the teardown does not wait for a server known
// to be dead, also when it died holding the slot.
TEST_F(RenderTest, StartingOverWhileARenderWaitsOnADeadServerConnectsAndRenders)
{
    struct Row {
        const char* name;
        const char* death; // how the server dies once the render has reached it
        bool unloadSent;   // else the host opens the module again
    } rows[] = {
        {"killed, unload and load", "hold-render", true},
        {"killed, opened again and loaded", "hold-render", false},
        {"died holding the slot, unload and load", "die-in-render", true},
        {"died holding the slot, opened again and loaded", "die-in-render", false},
    };
    constexpr int kRounds = 8;
    // Only the teardown's stop wakes the waiting render: its own checks of the server come
    // too late to help. A teardown that waits for the slot of a dead server would run
    // into the slot's limit and its alert.
    Kesto::VRPC::TimeLimits limits;
    limits.slice = std::chrono::seconds(60);
    limits.slot = std::chrono::seconds(20);
    Kesto::VRPC::set_time_limits_for_testing(limits);
    serversAlongside = 0;
    Kesto::VRPC::set_started_hook_for_testing(&countServersAlongside);
    // Far beyond the waits below: a load that goes on only at this bound missed its wake-up.
    Kesto::OFX::set_old_connection_wait_for_testing(120000);

    // Each round's server is started by the round before, in the way that round's row dies.
    std::vector<const Row*> schedule;
    for (const Row& row : rows)
        schedule.insert(schedule.end(), kRounds, &row);
    const std::string faultsOn = tmp.path() + "/faults-on";
    auto modeFor = [&](const Row& row) { return std::string("invert,only-while=") + faultsOn + "," + row.death; };
    const OfxRectI window{0, 0, 12, 10};
    setMode(modeFor(*schedule[0]));
    Effect* instance = loadAndCreate();
    ASSERT_NE(instance, nullptr);
    for (std::size_t round = 0; round < schedule.size() && !HasFailure(); ++round) {
        const Row& row = *schedule[round];
        SCOPED_TRACE(std::string(row.name) + ", round " + std::to_string(round));
        setImages(instance, spec(window, kOfxBitDepthByte, kOfxImageComponentRGBA),
                  spec(window, kOfxBitDepthByte, kOfxImageComponentRGBA), int(round));
        const std::vector<int> servers = child_pids();
        ASSERT_EQ(servers.size(), 1u);
        const int rendersBefore = renders();
        write_file(faultsOn, "");
        std::atomic<OfxStatus> inFlight{-1};
        const std::string before = trace();
        const auto loadWentOn = [&] {
            const std::string now = trace();
            return now.find("initConnection(): childIsRunning() == false", before.size()) != std::string::npos
                || now.find("initConnection(): waiting for the previous connection to end", before.size())
                != std::string::npos;
        };
        Kesto::OFX::set_request_done_hook_for_testing([&] { wait_for(loadWentOn); });
        std::thread renderer([&] { inFlight = host.render(instance, 0.0, window); });
        const bool reached = wait_for([&] { return renders() == rendersBefore + 1; });
        if (std::string(row.death) == "hold-render")
            ::kill(servers[0], SIGKILL);
        const bool dead = wait_for([&] { return child_has_exited(servers[0]); });
        ::unlink(faultsOn.c_str());
        EXPECT_TRUE(reached && dead);
        EXPECT_EQ(inFlight.load(), -1) << "the render did not wait for its reply";

        if (round + 1 < schedule.size())
            setMode(modeFor(*schedule[round + 1]));
        if (row.unloadSent)
            EXPECT_EQ(host.unload(), kOfxStatOK);
        else
            EXPECT_EQ(OfxGetNumberOfPlugins(), 1);
        std::atomic<OfxStatus> loaded{-1};
        std::thread loader([&] { loaded = host.load(); });
        EXPECT_TRUE(wait_for([&] { return loaded.load() != -1; })) << "the load did not go on";
        loader.join();
        renderer.join();
        Kesto::OFX::set_request_done_hook_for_testing(nullptr);
        ASSERT_EQ(loaded.load(), kOfxStatOK);
        EXPECT_EQ(inFlight.load(), kOfxStatFailed);
        EXPECT_EQ(host.render(instance, 0.0, window), kOfxStatOK);
        EXPECT_EQ(output->memory(), expectedOutput(window, int(round)));
        EXPECT_THAT(alerts(), testing::IsEmpty());
    }
    Kesto::OFX::doneConnection();
    EXPECT_TRUE(child_pids().empty());
    Kesto::VRPC::set_time_limits_for_testing(Kesto::VRPC::TimeLimits{});
    EXPECT_EQ(serversAlongside.load(), 0) << "a server started before the one before was done with";
}

// A host thread that holds on to a connection which has stopped, past the bound that a new
// load waits for it: a render, or a describe that fetches the definitions. That load fails
// with an error line and starts nothing, and a load after the next start-over, once the
// thread has let go, connects and renders.
TEST_F(RenderTest, LoadFailsWhileTheOldConnectionOutlivesItsBound)
{
    const OfxRectI window{0, 0, 12, 10};
    struct Row {
        const char* holder;
        const char* mode;
        int request; // the message type the server holds
    } rows[] = {
        {"a render", "hold-render", 5},
        {"a describe that fetches the definitions", "hold-setup", 3},
    };
    const std::string faultsOn = tmp.path() + "/faults-on";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.holder);
        Kesto::OFX::reset_plugin_state_for_testing();
        Kesto::OFX::reset_host_for_testing();
        std::filesystem::remove(logPath);
        // A host of its own, whose descriptor has defined nothing yet.
        TestHost host;
        host.usePlugin(OfxGetPlugin(0));
        setMode(std::string("invert,only-while=") + faultsOn + "," + row.mode);
        ASSERT_EQ(host.load(), kOfxStatOK);
        ASSERT_EQ(host.describe(), kOfxStatOK);
        Effect* instance = nullptr;
        if (row.request == 5) {
            ASSERT_EQ(host.describeInContext(), kOfxStatOK);
            instance = host.createInstance();
            ASSERT_NE(instance, nullptr);
            setImages(instance, spec(window, kOfxBitDepthByte, kOfxImageComponentRGBA),
                      spec(window, kOfxBitDepthByte, kOfxImageComponentRGBA));
        }
        const std::vector<int> servers = child_pids();
        ASSERT_EQ(servers.size(), 1u);

        std::atomic<bool> letGo{false};
        Kesto::OFX::set_request_done_hook_for_testing([&] { wait_for([&] { return letGo.load(); }); });
        Kesto::OFX::set_old_connection_wait_for_testing(300);
        write_file(faultsOn, "");
        std::atomic<OfxStatus> held{-1};
        std::thread holder([&] {
            held = row.request == 5 ? host.render(instance, 0.0, window) : host.describeInContext();
        });
        const std::string request = "message=" + std::to_string(row.request);
        EXPECT_TRUE(wait_for([&] { return serverLines(request) == 1; }));
        ::kill(servers[0], SIGKILL);
        EXPECT_TRUE(wait_for([&] { return child_has_exited(servers[0]); }));
        ::unlink(faultsOn.c_str());

        EXPECT_EQ(host.unload(), kOfxStatOK);
        EXPECT_EQ(host.load(), kOfxStatFailed);
        EXPECT_THAT(trace(),
                    HasSubstr("[M]: initConnection(): the previous connection has not ended within 300 ms\n"));
        EXPECT_TRUE(child_pids().empty()) << "a server was started beside the old connection";
        EXPECT_EQ(host.load(), kOfxStatFailed) << "within one load a failure stands";
        EXPECT_EQ(serverLines("ready"), 1);

        letGo = true;
        holder.join();
        Kesto::OFX::set_request_done_hook_for_testing(nullptr);
        EXPECT_EQ(held.load(), row.request == 5 ? kOfxStatFailed : kOfxStatOK);
        EXPECT_EQ(host.unload(), kOfxStatOK);
        ASSERT_EQ(host.load(), kOfxStatOK);
        EXPECT_EQ(serverLines("ready"), 2);
        if (instance) {
            ASSERT_EQ(host.render(instance, 0.0, window), kOfxStatOK);
            EXPECT_EQ(output->memory(), expectedOutput(window));
        }
        Kesto::OFX::doneConnection();
        EXPECT_TRUE(child_pids().empty());
        EXPECT_THAT(host.violations().entries(), testing::IsEmpty());
    }
}
