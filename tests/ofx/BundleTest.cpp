#include "tests/ofx/ImageSamples.h"
#include "tests/ofx/TestSupport.h"
#include "tools/ofx_test_host/ImageFile.h"
#include "tools/ofx_test_host/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

using namespace Kesto::OFXTest;
using testing::ElementsAre;

namespace {

const std::string kBundle = VYRO_BUNDLE_DIR;
const std::string kPlugin = kBundle + "/Contents/Linux-x86-64/VyroVideo.ofx";

bool mapped(const std::string& path)
{
    return read_file("/proc/self/maps").find(path) != std::string::npos;
}

} // namespace

TEST(Bundle, ExportsOnlyTheTwoEntryPointsAndNoQt)
{
    std::istringstream symbols(run_command("nm -D --defined-only '" + kPlugin + "'"));
    std::vector<std::string> exported;
    for (std::string line; std::getline(symbols, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        exported.push_back(type + " " + name);
    }
    EXPECT_THAT(exported, testing::UnorderedElementsAre("T OfxGetNumberOfPlugins", "T OfxGetPlugin"));

    const std::string dynamic = run_command("readelf -d '" + kPlugin + "'");
    EXPECT_THAT(dynamic, testing::HasSubstr("NEEDED"));
    EXPECT_THAT(dynamic, testing::Not(testing::HasSubstr("libQt")));
}

// The built plug-in, copied into a bundle next to the fake render server, with the
// mailbox files in a directory of the test's own.
class BundleServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("KESTO_RPC_DIR", rpcDir.path().c_str(), 1);
        logPath = tmp.path() + "/fake.log";
        ::setenv("VYRO_FAKE_SERVER_LOG", logPath.c_str(), 1);
        ::setenv("VYRO_FAKE_SERVER_MODE", "normal", 1);
        bundle = make_test_bundle(tmp.path(), ServerFile::Executable, kPlugin, "VyroVideo.ofx.bundle");
    }

    int serverPid() const
    {
        for (const std::string& line : read_lines(logPath)) {
            if (line.rfind("pid=", 0) == 0)
                return std::stoi(line.substr(4));
        }
        return 0;
    }

    // A host opens the bundle, loads the plug-in, which connects and fetches the definitions,
    // renders one frame through the stand-in, unloads and closes the bundle.
    void connectAndRenderOnce()
    {
        TestHost host;
        ASSERT_TRUE(host.loadBundle(bundle.root)) << host.error();
        ASSERT_EQ(host.load(), kOfxStatOK);
        ASSERT_EQ(child_pids().size(), 1u);
        ASSERT_EQ(host.describe(), kOfxStatOK);
        ASSERT_EQ(host.describeInContext(), kOfxStatOK);
        EXPECT_GT(host.descriptor().params().params().size(), 1u) << "the definitions were not fetched";
        expectRendersInverted(host);
        EXPECT_EQ(host.unload(), kOfxStatOK);
        host.closeBundle();
    }

    // An instance renders a small frame through the stand-in, which inverts it.
    static void expectRendersInverted(TestHost& host)
    {
        Effect* instance = host.createInstance();
        ASSERT_NE(instance, nullptr);
        ImageSpec spec;
        spec.bounds = {0, 0, 5, 3};
        auto source = std::make_shared<Image>(spec);
        auto output = std::make_shared<Image>(spec);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int c = 0; c < 4; ++c)
                    put_sample(*source, x, y, c, uint8_t(x * 40 + y * 11 + c * 3));
        instance->clip("Source")->setImage(source);
        instance->clip("Output")->setImage(output);
        EXPECT_EQ(host.render(instance, 0.0, spec.bounds), kOfxStatOK);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(get_sample(*output, x, y, c),
                              c == 3 ? get_sample(*source, x, y, c) : 255 - get_sample(*source, x, y, c))
                        << x << "," << y << "," << c;
        EXPECT_EQ(host.destroyInstance(instance), kOfxStatOK);
    }

    int serverStarts() const
    {
        const std::vector<std::string> lines = read_lines(logPath);
        return int(std::count(lines.begin(), lines.end(), std::string("ready")));
    }

    TempDir tmp;
    TempDir rpcDir;
    std::string logPath;
    TestBundle bundle;
};

// Everything the plug-in's alerts and error lines write goes to stderr while it runs.
class StderrCapture {
public:
    explicit StderrCapture(const std::string& path)
    {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }

private:
    int saved_ = -1;
};

TEST_F(BundleServerTest, LoadsDescribesAndUnloadsCompletely)
{
    const std::string errors = tmp.path() + "/stderr.txt";
    int server = 0;
    {
        StderrCapture capture(errors);
        TestHost host;
        ASSERT_TRUE(host.loadBundle(bundle.root)) << host.error();
        ASSERT_TRUE(mapped(bundle.modulePath));
        EXPECT_EQ(host.numberOfPlugins()(), 1);
        const OfxPlugin* plugin = host.plugin();
        EXPECT_STREQ(plugin->pluginIdentifier, "org.vyrovideo.vyrovideo");
        EXPECT_EQ(host.pluginAt()(1), nullptr);

        EXPECT_EQ(host.load(), kOfxStatOK);
        server = serverPid();
        EXPECT_EQ(child_pids(), std::vector<int>{server});
        EXPECT_EQ(host.describe(), kOfxStatOK);
        EXPECT_EQ(host.describeInContext(), kOfxStatOK);
        EXPECT_EQ(host.descriptor().clips().size(), 2u);
        EXPECT_EQ(host.action("OfxActionLoadX", nullptr), kOfxStatReplyDefault);
        EXPECT_EQ(host.unload(), kOfxStatOK);
        EXPECT_EQ(child_pids(), std::vector<int>{server}) << "unload itself does nothing";
        EXPECT_THAT(host.violations().entries(), testing::IsEmpty());
        host.closeBundle();
    }
    EXPECT_FALSE(mapped(bundle.modulePath)) << "the plug-in stayed loaded after dlclose";
    // The teardown ran inside dlclose: the server is reaped and the mailboxes are gone.
    EXPECT_THAT(child_pids(), testing::IsEmpty());
    EXPECT_EQ(process_state(server), 0);
    EXPECT_THAT(mailbox_files(rpcDir.path()), testing::IsEmpty());
    EXPECT_THAT(read_file(errors), testing::Not(testing::HasSubstr("Unexpected message")));

    // A second load starts from scratch: the suites are asked for again.
    TestHost again;
    again.setSuiteEnabled("OfxMessageSuite", false);
    ASSERT_TRUE(again.loadBundle(bundle.root)) << again.error();
    EXPECT_EQ(again.describe(), kOfxStatErrMissingHostFeature);
    again.closeBundle();
    EXPECT_FALSE(mapped(bundle.modulePath));
}

// Mailbox files that vanish while the plug-in is connected can no longer be removed at
// unload; the erasers that retry them end at once instead of holding up the unload for the
// 10 s of their retries.
TEST_F(BundleServerTest, UnloadDoesNotWaitOutTheErasersOfVanishedMailboxFiles)
{
    TestHost host;
    ASSERT_TRUE(host.loadBundle(bundle.root)) << host.error();
    ASSERT_EQ(host.load(), kOfxStatOK);
    const int server = serverPid();
    const std::vector<std::string> files = mailbox_files(rpcDir.path());
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& name : files)
        ASSERT_EQ(::unlink((rpcDir.path() + "/" + name).c_str()), 0);

    using namespace std::chrono;
    const auto start = steady_clock::now();
    host.closeBundle();
    // The whole unload (the quit, the server's end, the erasers) takes milliseconds, a few
    // hundred at most under a sanitizer; the erasers' retries alone would take 10 s.
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 3000);
    EXPECT_FALSE(mapped(bundle.modulePath));
    EXPECT_THAT(child_pids(), testing::IsEmpty());
    EXPECT_EQ(process_state(server), 0);
}

// A render server whose first start fails, as a server that exits at once does, or one that
// takes the mailbox files with it (as a temporary-file cleaner might). The host closes the
// plug-in and opens and loads it again: the second load starts a server that connects and
// renders. The module is either really unmapped in between, or kept by a second handle on
// it, as a host that opened it twice keeps it; the reload must not depend on which. Nor on
// the unload action, which a host that follows the standard does not send after a failed
// load.
TEST_F(BundleServerTest, LoadingAgainAfterAFailedStartConnectsAndRenders)
{
    ::setenv("VYRO_FAKE_SERVER_DEFINITIONS", VYRO_DEFINITIONS_FIXTURE, 1);
    struct Row {
        const char* failure;
        bool heldElsewhere;
        bool unloadSent;
    } rows[] = {
        {"exit-now", false, true},
        {"remove-and-exit", false, false},
        {"exit-now", true, false},
        {"remove-and-exit", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.failure) + (row.heldElsewhere ? ", module held elsewhere" : "")
                     + (row.unloadSent ? ", unloaded" : ", closed without an unload"));
        std::filesystem::remove(logPath);
        ::setenv("VYRO_FAKE_SERVER_MODE", row.failure, 1);
        void* otherHandle = nullptr;
        {
            TestHost host;
            ASSERT_TRUE(host.loadBundle(bundle.root)) << host.error();
            if (row.heldElsewhere)
                otherHandle = ::dlopen(bundle.modulePath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
            ASSERT_EQ(otherHandle != nullptr, row.heldElsewhere);
            EXPECT_EQ(host.load(), kOfxStatFailed);
            EXPECT_EQ(host.load(), kOfxStatFailed) << "within one load a failed start stands";
            // A host that goes on regardless describes the effect without a server.
            EXPECT_EQ(host.describe(), kOfxStatOK);
            EXPECT_EQ(host.describeInContext(), kOfxStatOK);
            if (row.unloadSent) {
                EXPECT_EQ(host.unload(), kOfxStatOK);
            }
            host.closeBundle();
        }
        EXPECT_EQ(serverStarts(), 1) << "one server start for the failed load";
        EXPECT_EQ(mapped(bundle.modulePath), row.heldElsewhere)
            << (row.heldElsewhere ? "the second handle did not keep the module"
                                  : "the plug-in stayed loaded after dlclose");
        EXPECT_THAT(child_pids(), testing::IsEmpty());

        ::setenv("VYRO_FAKE_SERVER_MODE", "normal", 1);
        connectAndRenderOnce();
        if (otherHandle)
            ::dlclose(otherHandle);
        EXPECT_FALSE(mapped(bundle.modulePath));
        EXPECT_THAT(child_pids(), testing::IsEmpty());
        EXPECT_THAT(mailbox_files(rpcDir.path()), testing::IsEmpty());
    }
}

// A failed start whose mailbox files cannot be removed pins the module for the eraser that
// retries them, so the host's dlclose no longer unmaps it and its static teardown waits for
// the host process to end. The reopened module fetches the definitions that never came,
// connects and renders all the same, and its unload action then ends the server and removes
// the mailbox files itself: after the last dlclose no server runs and no mailbox file is
// left, but the two the first server blocked.
TEST_F(BundleServerTest, PinnedModuleEndsItsServerAtTheUnloadAction)
{
    ::setenv("VYRO_FAKE_SERVER_DEFINITIONS", VYRO_DEFINITIONS_FIXTURE, 1);
    ::setenv("VYRO_FAKE_SERVER_MODE", "block-on-handshake", 1);
    std::vector<std::string> blocked;
    {
        TestHost host;
        ASSERT_TRUE(host.loadBundle(bundle.root)) << host.error();
        EXPECT_EQ(host.load(), kOfxStatFailed);
        for (const std::string& name : mailbox_files(rpcDir.path()))
            blocked.push_back(rpcDir.path() + "/" + name);
        // Without a server the definitions never come; the reopened module asks again.
        EXPECT_EQ(host.describe(), kOfxStatOK);
        EXPECT_EQ(host.describeInContext(), kOfxStatOK);
        EXPECT_EQ(host.unload(), kOfxStatOK);
        host.closeBundle();
    }
    ASSERT_EQ(blocked.size(), 2u);
    ASSERT_TRUE(mapped(bundle.modulePath)) << "the module was not pinned";
    EXPECT_THAT(child_pids(), testing::IsEmpty());

    ::setenv("VYRO_FAKE_SERVER_MODE", "normal", 1);
    connectAndRenderOnce();
    EXPECT_EQ(serverStarts(), 2);
    EXPECT_THAT(child_pids(), testing::IsEmpty());
    std::vector<std::string> left;
    for (const std::string& name : mailbox_files(rpcDir.path()))
        left.push_back(rpcDir.path() + "/" + name);
    EXPECT_THAT(left, testing::UnorderedElementsAreArray(blocked));
    // The pinned module's eraser finds them gone at its next try.
    for (const std::string& path : blocked)
        ::rmdir(path.c_str());
}

// A host that found the plug-in in its cache opens the module and only takes the record:
// the user's error text still names the bundle's executable and version.
TEST_F(BundleServerTest, HostReadingItsCacheStillGetsTheProductInErrors)
{
    ::setenv("VYRO_FAKE_SERVER_MODE", "exit-on-handshake", 1);
    const std::string errors = tmp.path() + "/stderr.txt";
    {
        StderrCapture capture(errors);
        TestHost host;
        ASSERT_TRUE(host.loadBundle(bundle.root, TestHost::Discovery::TakeFromCache)) << host.error();
        EXPECT_EQ(host.load(), kOfxStatFailed);
        host.closeBundle();
    }
    const std::string text = read_file(errors);
    EXPECT_THAT(text, testing::HasSubstr("VRPC Error: [M] Product: \tVyroVideo.ofx\nVersion: \t\t1.103\n\nHandshake failed"));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("[no bundle]")));
}

// A host that exits with the plug-in still loaded: the teardown runs at exit.
TEST_F(BundleServerTest, ServerEndsWithTheHostProcess)
{
    const std::string output =
        run_command(std::string("'") + VYRO_TEST_HOST_CLI + "' describe '" + bundle.root + "' 2>&1");
    EXPECT_THAT(output, testing::HasSubstr("load: 0 describe: 0 describe in context: 0\n"));
    EXPECT_THAT(output, testing::Not(testing::HasSubstr("Unexpected message")));
    const int server = serverPid();
    ASSERT_NE(server, 0);
    EXPECT_TRUE(wait_for([&] { return process_state(server) == 0; }));
    EXPECT_THAT(mailbox_files(rpcDir.path()), testing::IsEmpty());
}

TEST(Bundle, CommandLineHostDescribesTheBundle)
{
    // The reservation of the mailbox name is never removed, so it goes into a directory
    // of the test's own.
    const TempDir rpcDir;
    const std::string output = run_command("KESTO_RPC_DIR='" + rpcDir.path() + "' '" + VYRO_TEST_HOST_CLI + "' describe '" +
                                           kBundle + "' 2>&1");
    EXPECT_THAT(output, testing::HasSubstr("plugin: OfxImageEffectPluginAPI 1 org.vyrovideo.vyrovideo 1.103\n"));
    EXPECT_THAT(output, testing::HasSubstr("OfxPropLabel (string): \"Vyro Video\"\n"));
    EXPECT_THAT(output, testing::HasSubstr("clip Source:\n"));
    EXPECT_THAT(output, testing::Not(testing::HasSubstr("violation")));
}

// The command line renders an image file through the plug-in and the inverting fake
// server, in every depth and layout, and exits with the render's status.
TEST_F(BundleServerTest, CommandLineRendersImageFiles)
{
    RasterImage input;
    input.width = 13;
    input.height = 9;
    input.channels = 3;
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x)
            for (int c = 0; c < 3; ++c)
                input.samples.push_back(uint16_t((x * 19 + y * 7 + c * 40) & 255));
    const std::string in = tmp.path() + "/in.ppm";
    const std::string out = tmp.path() + "/out.pnm";
    std::string error;
    ASSERT_TRUE(write_image_file(in, input, error)) << error;

    struct Row {
        std::string options;
        int channels;
        int maxval;
    } rows[] = {
        {"", 3, 255},
        {"--depth short --pad 5", 3, 65535},
        {"--depth float --negative-rowbytes", 3, 255},
        {"--components RGBA --depth short --negative-rowbytes --pad 3", 4, 65535},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options);
        const std::string command = std::string("'") + VYRO_TEST_HOST_CLI + "' render '" + bundle.root + "' '" + in +
                                    "' '" + out + "' " + row.options + " 2>&1; echo \"exit=$?\"";
        ASSERT_THAT(run_command(command), testing::HasSubstr("exit=0\n"));
        RasterImage result;
        ASSERT_TRUE(read_image_file(out, result, error)) << error;
        ASSERT_EQ(result.width, input.width);
        ASSERT_EQ(result.height, input.height);
        ASSERT_EQ(result.channels, row.channels);
        ASSERT_EQ(result.maxval, row.maxval);
        const int scale = row.maxval / 255;
        for (int y = 0; y < input.height; ++y)
            for (int x = 0; x < input.width; ++x) {
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(result.at(x, y, c), (255 - input.at(x, y, c)) * scale) << x << "," << y;
                if (row.channels == 4) {
                    ASSERT_EQ(result.at(x, y, 3), row.maxval);
                }
            }
    }

    ::setenv("VYRO_FAKE_SERVER_MODE", "invert,failed-1", 1);
    EXPECT_THAT(run_command(std::string("'") + VYRO_TEST_HOST_CLI + "' render '" + bundle.root + "' '" + in + "' '" +
                            out + "' 2>&1; echo \"exit=$?\""),
                testing::HasSubstr("exit=1\n"));
    EXPECT_THAT(run_command(std::string("'") + VYRO_TEST_HOST_CLI + "' render '" + bundle.root + "' '" + in + "' '" +
                            out + "' --set P_x 2>&1; echo \"exit=$?\""),
                testing::HasSubstr("exit=64\n"));
}

#ifdef VYRO_SERVER_IN_BUNDLE
TEST(Bundle, ServerIsExecutableInsideTheBundle)
{
    const std::string server = kBundle + "/Contents/Resources/VyroVideoMain.app/Contents/Linux-x86-64/VyroVideoMain";
    EXPECT_EQ(::access(server.c_str(), X_OK), 0) << server;
}
#endif
