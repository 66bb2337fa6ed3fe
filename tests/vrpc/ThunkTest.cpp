/*
 * Runs the logging functions in child processes and compares the exact bytes they leave in a log,
 * stderr or alert file with the expected text. Environment, paths, role letter and alert sink are
 * set inside the child and end with it, so one case cannot leak into the next. The parent reads
 * the files once the child has returned, while the temporary directory still exists. Tests that
 * set the bundle locator or the paths in the test process itself reset them at their end.
 */
#include "ChildProcess.h"
#include "TempDir.h"

#include "VRPC/Thunk.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace Kesto::VRPC;
using namespace Kesto::VRPC::Testing;

namespace {

// A file that does not exist reads as an empty string, so a missing log fails a comparison with
// expected text instead of throwing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void setLogVariable(const char* value)
{
    // Unset and empty are different cases: without the variable traces are off, with an empty
    // value they are on.
    if (value)
        ::setenv("KESTO_RPC_LOG", value, 1);
    else
        ::unsetenv("KESTO_RPC_LOG");
}

void redirectStderr(const std::string& path)
{
    // Descriptor 2 itself is replaced, which catches output written through any stream or
    // directly; the duplicate stays open after fd is closed.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

struct EnableCase {
    const char* value; // nullptr: unset
    bool tracesOn;
};

class TraceEnableRule : public ::testing::TestWithParam<EnableCase> {};

} // namespace

TEST_P(TraceEnableRule, DecidesTracesButNeverErrors)
{
    TempDir dir;
    const std::string log = dir.file("trace.log");
    const EnableCase c = GetParam();
    ASSERT_EQ(0, run_in_child([&] {
        setLogVariable(c.value);
        setThunkPaths(log.c_str(), "");
        thunkTrace("trace %d\n", 1);
        thunkError("error %d\n", 2);
        return 0;
    }));
    // The letter is S as long as nothing assigns thunkRole. For "off" the log holds just the error
    // line, for "on" the trace line comes first.
    const std::string expected = std::string(c.tracesOn ? "[S]: trace 1\n" : "") + "[S]: error 2\n";
    EXPECT_EQ(expected, readFile(log));
}

// Upper and lower case both switch traces off, even mixed as in "oF". A lone "o" and the word
// "false" leave them on.
INSTANTIATE_TEST_SUITE_P(
    Values, TraceEnableRule,
    ::testing::Values(EnableCase{nullptr, false}, EnableCase{"0", false}, EnableCase{"no", false},
                      EnableCase{"N", false}, EnableCase{"off", false}, EnableCase{"OFF", false},
                      EnableCase{"oF", false}, EnableCase{"", true}, EnableCase{"1", true},
                      EnableCase{"on", true}, EnableCase{"yes", true}, EnableCase{"o", true},
                      EnableCase{"false", true}),
    [](const ::testing::TestParamInfo<EnableCase>& info) {
        // Test names must not be empty, and a null pointer cannot become a string, so these two
        // values get words of their own.
        if (!info.param.value)
            return std::string("unset");
        if (!*info.param.value)
            return std::string("empty");
        return std::string(info.param.value);
    });

TEST(TraceLog, WithoutPathEachLineIsOnlyTheNotice)
{
    TempDir dir;
    const std::string err = dir.file("stderr");
    ASSERT_EQ(0, run_in_child([&] {
        setLogVariable("1");
        redirectStderr(err);
        thunkTrace("trace\n");
        thunkError("error %s\n", "text");
        thunkTrace("no line feed");
        return 0;
    }));
    // The notice takes the place of the message and brings its own line feed, so the third call,
    // whose text has none, gives the same line.
    const std::string notice = "!!! Log file for thunk is not set !!!\n";
    ASSERT_EQ(38u, notice.size());
    EXPECT_EQ(notice + notice + notice, readFile(err));
}

TEST(TraceLog, LongMessagesAreCutAtTheLineLimit)
{
    // The limit of 4095 bytes includes the 5 bytes of "[S]: ". With 4089 x's and a line feed the
    // sum is 5 + 4089 + 1 = 4095; one more x pushes the line feed out.
    struct Case {
        size_t messageLength;
        bool lineFeed;
        size_t expectedSize;
        bool endsInLineFeed;
    } cases[] = {
        {10000, false, 4095, false},
        {4089, true, 4095, true},  // exactly fits with its line feed
        {4090, true, 4095, false}, // the line feed is what gets cut
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string log = dir.file("trace.log");
        const std::string message = std::string(c.messageLength, 'x') + (c.lineFeed ? "\n" : "");
        ASSERT_EQ(0, run_in_child([&] {
            setLogVariable("1");
            setThunkPaths(log.c_str(), "");
            thunkError("%s", message.c_str());
            thunkTrace("%s", message.c_str());
            return 0;
        }));
        const std::string text = readFile(log);
        // The error and the trace are cut alike. When the line feed is lost the second line
        // follows the first directly, so the lines are told apart by their size.
        ASSERT_EQ(2 * c.expectedSize, text.size()) << c.messageLength;
        for (size_t start : {size_t(0), c.expectedSize}) {
            const std::string line = text.substr(start, c.expectedSize);
            EXPECT_EQ("[S]: xxx", line.substr(0, 8));
            EXPECT_EQ(c.endsInLineFeed, line.back() == '\n') << c.messageLength;
        }
    }
}

TEST(TraceLog, RoleLetterStartsEveryLine)
{
    TempDir dir;
    const std::string log = dir.file("trace.log");
    ASSERT_EQ(0, run_in_child([&] {
        setLogVariable(nullptr);
        setThunkPaths(log.c_str(), "");
        // Set in the child, so the tests that expect S are not affected.
        thunkRole = 'M';
        thunkError("pid %d\n", 42);
        return 0;
    }));
    EXPECT_EQ("[M]: pid 42\n", readFile(log));
}

namespace {

// What one thunkErrorToUser call in a fresh process wrote to the log and passed to the alert.
struct UserError {
    std::string logged;
    std::string alerted;
};

UserError userErrorOf(const std::string& message)
{
    TempDir dir;
    const std::string log = dir.file("trace.log");
    const std::string alertFile = dir.file("alert");
    EXPECT_EQ(0, run_in_child([&] {
        setLogVariable(nullptr);
        setThunkPaths(log.c_str(), "");
        // The sink runs in the child, whose memory the parent does not see, so a file carries the
        // text back.
        setAlertSink([&](const std::string& text) { std::ofstream(alertFile, std::ios::binary) << text; });
        thunkErrorToUser("%s", message.c_str());
        return 0;
    }));
    // Both files are read into the result before dir is destroyed and removes them.
    return {readFile(log), readFile(alertFile)};
}

} // namespace

TEST(TraceLog, ErrorToUserWithoutBundleHookPassesHeaderAndTextToTheAlert)
{
    const UserError error = userErrorOf("Handshake failed");
    // The [M] belongs to the header text: thunkRole is not set here.
    const std::string expected = "[M] Product: \t[no bundle]\nVersion: \t\t[no bundle]\n\nHandshake failed";
    EXPECT_EQ(expected, error.alerted);
    EXPECT_EQ(expected + "\n", error.logged); // the log line has no role prefix
}

TEST(TraceLog, ErrorToUserIsCutBeforeItsFinalLineFeed)
{
    const UserError error = userErrorOf(std::string(9000, 'y'));
    // The header and its blank line take 50 bytes, so 4043 of the 9000 y's fit into 4093 bytes;
    // the line feed is added after the cut and makes 4094. The alert gets the same 4093 bytes
    // without it.
    ASSERT_EQ(4094u, error.logged.size());
    EXPECT_EQ('\n', error.logged.back());
    EXPECT_EQ(error.logged.substr(0, 4093), error.alerted);
}

TEST(TraceLog, DefaultAlertGoesToStandardError)
{
    TempDir dir;
    const std::string err = dir.file("stderr");
    ASSERT_EQ(0, run_in_child([&] {
        setLogVariable(nullptr);
        redirectStderr(err);
        showStringToUser("the render server is gone");
        return 0;
    }));
    EXPECT_EQ("VRPC Error: the render server is gone\n", readFile(err));
}

TEST(TraceLog, ProductHeaderComesFromTheBundleLocator)
{
    setBundleLocator([] {
        BundleInfo info;
        info.hasInfo = true;
        info.values["CFBundleExecutable"] = "VyroVideo";
        info.values["CFBundleVersion"] = "1.3.153";
        return std::optional<BundleInfo>(info);
    });
    EXPECT_EQ("[M] Product: \tVyroVideo\nVersion: \t\t1.3.153\n", productVersionText());
    // An empty optional means that no bundle was found, which gives the same header as having no
    // locator.
    setBundleLocator([] { return std::optional<BundleInfo>(); });
    EXPECT_EQ("[M] Product: \t[no bundle]\nVersion: \t\t[no bundle]\n", productVersionText());
    // This test runs in the test process, where the locator would otherwise stay in place for
    // later tests.
    setBundleLocator(nullptr);
}

TEST(TraceLog, BundleInfoStringNamesWhatIsMissing)
{
    BundleInfo noInfo;
    BundleInfo info;
    info.hasInfo = true;
    info.values["CFBundleExecutable"] = "VyroVideo";
    // A key that is present without a value reads as "[not a string]", while an absent key is
    // reported by its name.
    info.values["CFBundleVersion"] = std::nullopt;
    EXPECT_EQ("[no bundle]", bundleInfoString(nullptr, "CFBundleVersion"));
    EXPECT_EQ("[no info]", bundleInfoString(&noInfo, "CFBundleVersion"));
    EXPECT_EQ("[No value for CFBundleName]", bundleInfoString(&info, "CFBundleName"));
    EXPECT_EQ("[not a string]", bundleInfoString(&info, "CFBundleVersion"));
    EXPECT_EQ("VyroVideo", bundleInfoString(&info, "CFBundleExecutable"));
}

TEST(TraceLog, SetThunkPathsCutsAndTerminates)
{
    const std::string longPath(5000, 'p');
    setThunkPaths(longPath.c_str(), "log.txt");
    // 2047 characters plus the terminating zero; the rest of the 5000 is dropped without an error.
    EXPECT_EQ(std::string(2047, 'p'), std::string(thunkLogPath));
    EXPECT_EQ("log.txt", std::string(logFilePath));
    // Clears both paths, which are global to the test process.
    setThunkPaths("", "");
}
