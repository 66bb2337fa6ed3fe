// The plug-in bundle as a host loads it, with the real render server: every layout of
// host image, edges of the frame size, several host threads, a server that dies, the
// parameters and the command line on the sample frame.

#include "tests/ofx/ImageSamples.h"
#include "tests/ofx/TestSupport.h"
#include "tools/ofx_test_host/ImageFile.h"
#include "tools/ofx_test_host/TestHost.h"

#include "VRPC/MsgType.h"
#include "VRPC/ParamTree.h"
#include "VRPC/Pump.h"
#include "imaging/effect/applyFilter.h"
#include "ofx/Actions.h"
#include "ofx/HostParams.h"
#include "ofx/ParamChanges.h"
#include "ofx/PixelPack.h"
#include "server/paramdefs.h"
#include "server/paramvalues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>

using namespace Kesto::OFXTest;
using testing::HasSubstr;

namespace {

const std::string kBundle = VYRO_BUNDLE_DIR;
using Clock = std::chrono::steady_clock;

uint8_t pattern(int seed, int x, int y, int c)
{
    if (c == 3)
        return 255; // opaque
    // Soft shapes with edges, so that the effect has lines to draw.
    const int v = ((x / 6 + y / 5 + seed) % 3) * 90 + (x * 3 + y * 2 + c * 40 + seed * 17) % 60;
    return uint8_t(v);
}

std::shared_ptr<Image> makeSource(const ImageSpec& spec, int seed)
{
    auto image = std::make_shared<Image>(spec);
    const OfxRectI& b = spec.bounds;
    for (int y = b.y1; y < b.y2; ++y)
        for (int x = b.x1; x < b.x2; ++x)
            for (int c = 0; c < samples_of(spec); ++c)
                put_sample(*image, x, y, c, pattern(seed, x, y, c));
    return image;
}

// The plug-in's request mailbox, mapped read-only beside the two processes that use it.
class RequestMailbox {
public:
    explicit RequestMailbox(const std::string& path)
    {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            mapped = ::mmap(nullptr, kMapped, PROT_READ, MAP_SHARED, fd, 0);
    }
    ~RequestMailbox()
    {
        if (mapped != MAP_FAILED)
            ::munmap(mapped, kMapped);
        if (fd >= 0)
            ::close(fd);
    }
    RequestMailbox(const RequestMailbox&) = delete;
    RequestMailbox& operator=(const RequestMailbox&) = delete;

    bool isOpen() const { return mapped != MAP_FAILED; }

    // The server has taken a request of this type: its type stays in the slot, and the slot
    // is free again once the server's receiver has read the request and handed it on.
    bool taken(int32_t type) const
    {
        const auto* header = static_cast<const Kesto::VRPC::PumpHeader*>(mapped);
        const auto* slotType =
            reinterpret_cast<const int32_t*>(static_cast<const uint8_t*>(mapped) + kSlotTypeOffset);
        return __atomic_load_n(&header->s_empty, __ATOMIC_SEQ_CST) == 1
            && __atomic_load_n(slotType, __ATOMIC_SEQ_CST) == type;
    }

private:
    // The control block, then the slot header: waiter, replyTo, xlen, reserved, type.
    static constexpr size_t kSlotTypeOffset = sizeof(Kesto::VRPC::PumpHeader) + 24;
    static constexpr size_t kMapped = kSlotTypeOffset + sizeof(int32_t);

    int fd = -1;
    void* mapped = MAP_FAILED;
};

class SystemTest : public testing::Test {
protected:
    // What the server is told of a display. None by default: the server takes the offscreen
    // platform.
    virtual void nameDisplay()
    {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }

    void SetUp() override
    {
        // No user files: the server makes a home of its own.
        nameDisplay();
        ::unsetenv("QT_QPA_PLATFORM");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const std::string dir = home.path() + "/" + name;
            std::filesystem::create_directories(dir);
            ::chmod(dir.c_str(), 0700);
            ::setenv(name, dir.c_str(), 1);
        }
        ::setenv("KESTO_RPC_DIR", rpcDir.path().c_str(), 1);
        loaded = Clock::now();
        ASSERT_TRUE(host.loadBundle(kBundle)) << host.error();
        ASSERT_EQ(host.load(), kOfxStatOK);
        ASSERT_EQ(host.describe(), kOfxStatOK);
        ASSERT_EQ(host.describeInContext(), kOfxStatOK);
        instance = host.createInstance();
        ASSERT_NE(instance, nullptr);
    }

    void TearDown() override
    {
        host.closeBundle();
        EXPECT_THAT(child_pids(), testing::IsEmpty()) << "the server outlived the plug-in";
    }

    OfxStatus render(Effect* effect, const std::shared_ptr<Image>& in, const std::shared_ptr<Image>& out,
                     const OfxRectI& window, double time = 0.0)
    {
        effect->clip("Source")->setImage(in);
        effect->clip("Output")->setImage(out);
        return host.render(effect, time, window);
    }

    TempDir home;
    TempDir rpcDir;
    TestHost host;
    Effect* instance = nullptr;
    Clock::time_point loaded; // when the bundle was loaded, before the server was started
};

// An X display number that nothing serves: no socket of that number in the file system or
// in the abstract namespace, and no lock file.
std::string deadXDisplay()
{
    std::ifstream unixSockets("/proc/net/unix");
    std::stringstream listed;
    listed << unixSockets.rdbuf();
    const std::string sockets = listed.str(); // paths end their lines, abstract ones behind '@'
    for (int n = 4242;; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (sockets.find(socket + "\n") == std::string::npos && !std::filesystem::exists(socket)
            && !std::filesystem::exists(lock))
            return ":" + std::to_string(n);
    }
}

// DISPLAY and WAYLAND_DISPLAY as a host on a render node or behind a closed X forwarding
// hands them on.
struct GoneDisplay {
    bool x;              // DISPLAY names a free X display number
    const char* wayland; // a socket name that does not exist in the runtime folder; or unset
};

void PrintTo(const GoneDisplay& gone, std::ostream* out)
{
    *out << (gone.x ? "DISPLAY=(free number)" : "") << (gone.x && gone.wayland ? " " : "")
         << (gone.wayland ? std::string("WAYLAND_DISPLAY=") + gone.wayland : std::string());
}

class GoneDisplayTest : public SystemTest, public testing::WithParamInterface<GoneDisplay> {
protected:
    void nameDisplay() override
    {
        SystemTest::nameDisplay();
        if (GetParam().x)
            ::setenv("DISPLAY", deadXDisplay().c_str(), 1);
        if (GetParam().wayland)
            ::setenv("WAYLAND_DISPLAY", GetParam().wayland, 1);
    }
};

} // namespace

// Every depth and layout gives the 8-bit RGBA result in its own terms, and that result is
// what the filter gives in this process for the values the plug-in sends.
TEST_F(SystemTest, EveryLayoutRendersTheSameFrame)
{
    const OfxRectI bounds{0, 0, 64, 48};
    auto source = makeSource(ImageSpec{bounds, kOfxBitDepthByte, kOfxImageComponentRGBA}, 0);
    auto reference = std::make_shared<Image>(ImageSpec{bounds, kOfxBitDepthByte, kOfxImageComponentRGBA});
    ASSERT_EQ(render(instance, source, reference, bounds), kOfxStatOK);

    // The filter in this process, with the record the server makes of the same values.
    Kesto::OFX::setHost(host.hostRecord());
    Kesto::OFX::readDefinitions(Kesto::VRPC::serialize(Kesto::buildParamDefinitions()), Kesto::OFX::params_def);
    const std::string values = Kesto::OFX::collectParamValues(instance->handle(), 0.0);
    ASSERT_FALSE(values.empty());
    Kesto::FilterParams params;
    Kesto::readParams(params, Kesto::VRPC::deserialize(values));
    Kesto::clampToRanges(params);
    std::vector<uint8_t> wire(64 * 48 * 4), filtered(64 * 48 * 4);
    const Kesto::OFX::HostImage sourceImage{source->data(), source->rowBytes(), bounds};
    ASSERT_TRUE(Kesto::OFX::packImageToWire(sourceImage, bounds, kOfxBitDepthByte, true, wire.data()));
    ASSERT_TRUE(Kesto::applyFilter(64, 48, wire.data(), 64 * 4, filtered.data(), 64 * 4, params));
    auto expected = std::make_shared<Image>(ImageSpec{bounds, kOfxBitDepthByte, kOfxImageComponentRGBA});
    const Kesto::OFX::HostImage expectedImage{expected->data(), expected->rowBytes(), bounds};
    ASSERT_TRUE(Kesto::OFX::unpackWireToImage(expectedImage, bounds, kOfxBitDepthByte, true, filtered.data()));
    EXPECT_EQ(reference->memory(), expected->memory());
    EXPECT_NE(reference->memory(), source->memory()) << "the effect changed nothing";

    for (const char* depth : {kOfxBitDepthByte, kOfxBitDepthShort, kOfxBitDepthFloat}) {
        for (const char* components : {kOfxImageComponentRGB, kOfxImageComponentRGBA}) {
            for (bool negative : {false, true}) {
                SCOPED_TRACE(std::string(depth) + " " + components + (negative ? " negative" : " padded"));
                const ImageSpec spec{bounds, depth, components, negative ? 0 : 24, negative};
                auto in = makeSource(spec, 0);
                auto out = std::make_shared<Image>(spec);
                ASSERT_EQ(render(instance, in, out, bounds), kOfxStatOK);
                for (int y = 0; y < 48; ++y)
                    for (int x = 0; x < 64; ++x)
                        for (int c = 0; c < samples_of(spec); ++c)
                            ASSERT_EQ(get_sample(*out, x, y, c), converted(depth, reference->pixel(x, y)[c]))
                                << x << "," << y << "," << c;
            }
        }
    }
}

TEST_F(SystemTest, FrameSizeEdges)
{
    const OfxRectI bounds{0, 0, 20, 100};
    const ImageSpec spec{bounds, kOfxBitDepthByte, kOfxImageComponentRGBA};
    auto in = makeSource(spec, 1);
    auto out = std::make_shared<Image>(spec);
    out->memory().assign(out->memory().size(), 0xAB);
    const std::vector<uint8_t> untouched = out->memory();
    // Narrower than the filter takes: a failed render, the output as it was.
    EXPECT_EQ(render(instance, in, out, {0, 0, 9, 100}), kOfxStatFailed);
    EXPECT_EQ(out->memory(), untouched);
    EXPECT_EQ(render(instance, in, out, {0, 0, 10, 10}), kOfxStatOK);
    EXPECT_NE(out->memory(), untouched);
    const std::vector<uint8_t> after = out->memory();
    EXPECT_EQ(render(instance, in, out, {0, 0, 0, 100}), kOfxStatOK);
    EXPECT_EQ(out->memory(), after);
    EXPECT_EQ(host.unreleasedImages(), 0);
}

TEST_F(SystemTest, HostThreadsRenderTheirOwnFrames)
{
    constexpr int kThreads = 8;
    const OfxRectI bounds{0, 0, 48, 32};
    const ImageSpec spec{bounds, kOfxBitDepthByte, kOfxImageComponentRGBA};
    std::vector<Effect*> instances;
    std::vector<std::shared_ptr<Image>> single;
    for (int t = 0; t < kThreads; ++t) {
        instances.push_back(host.createInstance());
        auto out = std::make_shared<Image>(spec);
        ASSERT_EQ(render(instances[t], makeSource(spec, t), out, bounds), kOfxStatOK);
        single.push_back(out);
    }
    std::vector<std::shared_ptr<Image>> together(kThreads);
    std::vector<OfxStatus> status(kThreads, kOfxStatFailed);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            together[t] = std::make_shared<Image>(spec);
            status[t] = render(instances[t], makeSource(spec, t), together[t], bounds, double(t));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(status[t], kOfxStatOK) << t;
        EXPECT_EQ(together[t]->memory(), single[t]->memory()) << t;
    }
}

TEST_F(SystemTest, ServerKilledDuringARender)
{
    const std::vector<int> children = child_pids();
    ASSERT_EQ(children.size(), 1u);
    const OfxRectI bounds{0, 0, 3840, 2160};
    const ImageSpec spec{bounds, kOfxBitDepthByte, kOfxImageComponentRGBA};
    auto in = makeSource(spec, 2);
    auto out = std::make_shared<Image>(spec);
    const std::vector<std::string> mailboxes = mailbox_files(rpcDir.path());
    const auto request = std::find_if(mailboxes.begin(), mailboxes.end(), [](const std::string& name) {
        return name.compare(name.size() - 4, 4, "_m2s") == 0;
    });
    ASSERT_NE(request, mailboxes.end());
    const RequestMailbox mailbox(rpcDir.path() + "/" + *request);
    ASSERT_TRUE(mailbox.isOpen());
    OfxStatus status = kOfxStatOK;
    Clock::time_point killed;
    std::thread renderer([&] { status = render(instance, in, out, bounds); });
    // The kill lands while the server renders: it has read the request, and a 4K frame
    // keeps it busy far longer than this poll takes to notice.
    const bool inFlight = wait_for([&] { return mailbox.taken(Kesto::VRPC::M2S_Render); });
    killed = Clock::now();
    ::kill(children[0], SIGKILL);
    renderer.join();
    ASSERT_TRUE(inFlight) << "the server never took the render request";
    EXPECT_EQ(status, kOfxStatFailed);
    // The peer is checked every 5 s; a render that missed the death would wait forever. The
    // margin is for a loaded machine and a sanitizer build.
    EXPECT_LT(Clock::now() - killed, std::chrono::seconds(30));

    const auto again = Clock::now();
    const OfxRectI small{0, 0, 16, 16};
    EXPECT_EQ(render(instance, makeSource({small, kOfxBitDepthByte, kOfxImageComponentRGBA}, 0),
                     std::make_shared<Image>(ImageSpec{small, kOfxBitDepthByte, kOfxImageComponentRGBA}), small),
              kOfxStatFailed);
    // At once: well below another 5 s wait for the peer. Failing on the dead connection
    // takes milliseconds, under a sanitizer on a loaded machine too.
    EXPECT_LT(Clock::now() - again, std::chrono::seconds(3));
    // TearDown unloads the plug-in and checks that no zombie is left.
}

TEST_F(SystemTest, ParametersComeFromTheServer)
{
    EXPECT_EQ(host.descriptor().params().params().size(), 38u);

    // Choosing the first built-in preset writes all of its parameters, forced, in one block.
    instance->params().find("P_1")->setValue({1.0});
    ASSERT_EQ(host.instanceChanged(instance, "P_1"), kOfxStatOK);
    std::vector<ParamEvent> events = instance->params().events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().kind, ParamEvent::EditBegin);
    EXPECT_EQ(events.front().name, "callback");
    EXPECT_EQ(events.back().kind, ParamEvent::EditEnd);
    int sets = 0;
    for (const ParamEvent& e : events)
        sets += e.kind == ParamEvent::Set;
    EXPECT_EQ(sets, 28);

    // The seed button draws a new seed.
    const size_t before = instance->params().events().size();
    ASSERT_EQ(host.instanceChanged(instance, "P_43"), kOfxStatOK);
    events = instance->params().events();
    bool seeded = false;
    for (size_t i = before; i < events.size(); ++i) {
        if (events[i].kind == ParamEvent::Set && events[i].name == "P_42") {
            seeded = true;
            EXPECT_GE(events[i].value.at(0), 0.0);
            EXPECT_LE(events[i].value.at(0), 9999.0);
        }
    }
    EXPECT_TRUE(seeded);

    // Without a display the dialog cannot show: the button returns at once.
    const auto start = Clock::now();
    EXPECT_EQ(host.instanceChanged(instance, "about"), kOfxStatOK);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

// The README's command renders the sample frame through the bundle.
TEST_F(SystemTest, CommandLineRendersTheSampleFrame)
{
    const std::string out = home.path() + "/out.ppm";
    const std::string command = std::string("'") + VYRO_TEST_HOST_CLI + "' render '" + kBundle + "' '" +
                                VYRO_SAMPLE_IMAGE + "' '" + out + "'; echo \"exit=$?\"";
    const std::string output = run_command(command);
    EXPECT_THAT(output, HasSubstr("exit=0\n"));
    RasterImage input, result;
    std::string error;
    ASSERT_TRUE(read_image_file(VYRO_SAMPLE_IMAGE, input, error)) << error;
    ASSERT_TRUE(read_image_file(out, result, error)) << error;
    EXPECT_EQ(result.width, input.width);
    EXPECT_EQ(result.height, input.height);
    EXPECT_NE(result.samples, input.samples);
}

// The server falls back to the offscreen platform: it starts, renders, and its dialogs answer
// at once, as without any display.
TEST_P(GoneDisplayTest, ServerRendersWithoutIt)
{
    const OfxRectI bounds{0, 0, 64, 48};
    const ImageSpec spec{bounds, kOfxBitDepthByte, kOfxImageComponentRGBA};
    auto in = makeSource(spec, 3);
    auto out = std::make_shared<Image>(spec);
    ASSERT_EQ(render(instance, in, out, bounds), kOfxStatOK);
    EXPECT_NE(out->memory(), in->memory()) << "the effect changed nothing";
    // Well within the 30 s that the handshake allows.
    EXPECT_LT(Clock::now() - loaded, std::chrono::seconds(15));

    const auto start = Clock::now();
    EXPECT_EQ(host.instanceChanged(instance, "about"), kOfxStatOK);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Named, GoneDisplayTest,
                         testing::Values(GoneDisplay{true, nullptr}, GoneDisplay{false, "vyro-gone-0"},
                                         GoneDisplay{true, "vyro-gone-0"}),
                         [](const testing::TestParamInfo<GoneDisplay>& info) {
                             return std::string(info.param.x ? "X" : "") + (info.param.wayland ? "Wayland" : "");
                         });
