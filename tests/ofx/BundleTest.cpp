#include "tests/ofx/TestSupport.h"
#include "tools/ofx_test_host/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

using namespace Kesto::OFXTest;
using testing::ElementsAre;

namespace {

const std::string kBundle = VYRO_BUNDLE_DIR;
const std::string kPlugin = kBundle + "/Contents/Linux-x86-64/VyroVideo.ofx";

std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

bool mapped(const std::string& path)
{
    return read_file("/proc/self/maps").find(path) != std::string::npos;
}

} // namespace

TEST(Bundle, ExportsOnlyTheTwoEntryPointsAndNoQt)
{
    std::istringstream symbols(run("nm -D --defined-only '" + kPlugin + "'"));
    std::vector<std::string> exported;
    for (std::string line; std::getline(symbols, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        exported.push_back(type + " " + name);
    }
    EXPECT_THAT(exported, testing::UnorderedElementsAre("T OfxGetNumberOfPlugins", "T OfxGetPlugin"));

    const std::string dynamic = run("readelf -d '" + kPlugin + "'");
    EXPECT_THAT(dynamic, testing::HasSubstr("NEEDED"));
    EXPECT_THAT(dynamic, testing::Not(testing::HasSubstr("libQt")));
}

TEST(Bundle, LoadsDescribesAndUnloadsCompletely)
{
    {
        TestHost host;
        ASSERT_TRUE(host.loadBundle(kBundle)) << host.error();
        ASSERT_TRUE(mapped(kPlugin));
        EXPECT_EQ(host.numberOfPlugins()(), 1);
        EXPECT_EQ(host.numberOfPlugins()(), 1);
        const OfxPlugin* plugin = host.plugin();
        EXPECT_STREQ(plugin->pluginApi, "OfxImageEffectPluginAPI");
        EXPECT_EQ(plugin->apiVersion, 1);
        EXPECT_STREQ(plugin->pluginIdentifier, "org.vyrovideo.vyrovideo");
        EXPECT_EQ(plugin->pluginVersionMajor, 1u);
        EXPECT_EQ(plugin->pluginVersionMinor, 103u);
        EXPECT_EQ(host.pluginAt()(1), nullptr);
        EXPECT_EQ(host.pluginAt()(-1), nullptr);

        EXPECT_EQ(host.load(), kOfxStatOK);
        EXPECT_EQ(host.describe(), kOfxStatOK);
        EXPECT_EQ(host.describeInContext(), kOfxStatOK);
        EXPECT_THAT(host.descriptor().props().strings("OfxImageEffectPropSupportedPixelDepths"),
                    ElementsAre("OfxBitDepthByte", "OfxBitDepthShort", "OfxBitDepthFloat"));
        EXPECT_EQ(host.descriptor().clips().size(), 2u);
        EXPECT_EQ(host.action("OfxActionLoadX", nullptr), kOfxStatReplyDefault);
        EXPECT_EQ(host.unload(), kOfxStatOK);
        EXPECT_THAT(host.violations().entries(), testing::IsEmpty());
        host.closeBundle();
    }
    EXPECT_FALSE(mapped(kPlugin)) << "the plug-in stayed loaded after dlclose";

    // A second load starts from scratch: the suites are asked for again.
    TestHost again;
    again.setSuiteEnabled("OfxMessageSuite", false);
    ASSERT_TRUE(again.loadBundle(kBundle)) << again.error();
    again.load();
    EXPECT_EQ(again.describe(), kOfxStatErrMissingHostFeature);
    again.closeBundle();
    EXPECT_FALSE(mapped(kPlugin));
}

TEST(Bundle, CommandLineHostDescribesTheBundle)
{
    const std::string output = run(std::string("'") + VYRO_TEST_HOST_CLI + "' describe '" + kBundle + "' 2>&1");
    EXPECT_THAT(output, testing::HasSubstr("plugin: OfxImageEffectPluginAPI 1 org.vyrovideo.vyrovideo 1.103\n"));
    EXPECT_THAT(output, testing::HasSubstr("OfxPropLabel (string): \"Vyro Video\"\n"));
    EXPECT_THAT(output, testing::HasSubstr("clip Source:\n"));
    EXPECT_THAT(output, testing::Not(testing::HasSubstr("violation")));
}

#ifdef VYRO_SERVER_IN_BUNDLE
TEST(Bundle, ServerIsExecutableInsideTheBundle)
{
    const std::string server = kBundle + "/Contents/Resources/VyroVideoMain.app/Contents/Linux-x86-64/VyroVideoMain";
    EXPECT_EQ(::access(server.c_str(), X_OK), 0) << server;
}
#endif
