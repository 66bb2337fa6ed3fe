/*
 * Checks how command-line options are recognised, removed from the argument list or answered with
 * output. Options that let the program continue are tested by direct calls on an argument table
 * built by Argv. Options that print information run in the framework probe, whose exit code tells
 * the outcome: 0 when the command line was handled and 3 when it was not. Each probe run also
 * confirms that nothing was written to standard error or into the temporary home directory.
 */
#include "framework/CmdLine.h"

#include "ProbeRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Kesto::Testing::splitLines;

// Imitates main's argv with writable strings. The pointers refer into the strings held by the same
// object, so the strings must not be changed in number or length afterwards, and a copied Argv
// would still point into its source.
struct Argv {
    explicit Argv(std::vector<std::string> args) : strings(std::move(args))
    {
        for (auto &s : strings)
            pointers.push_back(s.data());
        // Taken before the call under test reorders the pointers, so a test can tell which
        // argument ended up where.
        original = pointers;
    }
    std::vector<std::string> strings;
    std::vector<char *> pointers;
    std::vector<char *> original;
};

TEST(CmdLine, RemovesOptionsAndKeepsThePositionalOrder)
{
    struct Case {
        std::vector<std::string> args;
        int count;
        std::vector<std::string> expected; // the first `count` entries after the call
    };
    // Matching is exact: other capitals or an attached "=1" leave an argument in place. Of two
    // "--console" options only the first is removed.
    const Case cases[] = {
        {{"p", "a", "--console", "b", "c"}, 5, {"p", "a", "b", "c"}},
        {{"p", "--console"}, 2, {"p"}},
        {{"p", "--console", "--console"}, 3, {"p", "--console"}},
        {{"p", "--Version", "--version=1", "--QT"}, 4, {"p", "--Version", "--version=1", "--QT"}},
        {{"p", "x"}, 2, {"p", "x"}},
        // Only argv[0 .. count-1] is read: an option past the count is not seen.
        {{"p", "a", "--version"}, 2, {"p", "a"}},
    };
    for (const Case &c : cases) {
        // Built anew for each case, because the call rearranges the pointer table and changes the
        // count.
        Argv argv(c.args);
        int count = c.count;
        char **vector = argv.pointers.data();
        EXPECT_FALSE(Kesto::handleCommandLine(count, vector)) << c.args[1];
        // Stops on a wrong count, because the loop below uses it to index the expected list.
        ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.args[1];
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(vector[i], c.expected[static_cast<size_t>(i)]) << c.args[1];
    }

    // The removed option's own pointer ends up just behind the remaining arguments.
    Argv argv({"p", "a", "--console", "b", "c"});
    int count = 5;
    char **vector = argv.pointers.data();
    EXPECT_FALSE(Kesto::handleCommandLine(count, vector));
    EXPECT_EQ(count, 4);
    // The table goes from p, a, --console, b, c to p, a, b, c, --console: the pointer that was at
    // index 2 is now at index 4, just past the new count.
    EXPECT_EQ(vector[4], argv.original[2]);
}

// The null vector makes this a real test of "reads nothing": touching even argv[0] would crash the
// test program.
TEST(CmdLine, CountBelowTwoReadsNothing)
{
    for (int count : {0, 1}) {
        int n = count;
        char **vector = nullptr;
        EXPECT_FALSE(Kesto::handleCommandLine(n, vector));
        EXPECT_EQ(n, count);
    }
}

// Informational options end the process, so they run in a probe with a fresh home.
class CmdLineProcess : public ::testing::Test {
protected:
    // The home is a subdirectory of its own, so the check for an empty home sees only what the
    // probe created.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("h")));
        home = tmp.filePath(QStringLiteral("h")).toStdString();
    }

    // Places the mode "cmdline" in front of the options. The probe removes it again, so the
    // command-line handler sees just the program name and these options.
    Kesto::Testing::ProbeResult run(const std::vector<std::string> &options)
    {
        std::vector<std::string> args{FRAMEWORK_PROBE, "cmdline"};
        args.insert(args.end(), options.begin(), options.end());
        auto result = Kesto::Testing::runProcess(
            FRAMEWORK_PROBE, args,
            {{"HOME", home}, {"XDG_DATA_HOME", std::nullopt}, {"XDG_STATE_HOME", std::nullopt},
             {"XDG_CONFIG_HOME", std::nullopt}, {"KESTO_LOG_RULES", std::nullopt}});
        EXPECT_EQ(result.err, "");
        // Hidden entries must be included because the default user locations start with names such
        // as .local, which would otherwise go unnoticed.
        EXPECT_TRUE(QDir(QString::fromStdString(home)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << "the option wrote below the home directory";
        return result;
    }

    QTemporaryDir tmp;
    std::string home;
};

// "--qt" comes first and still loses, so priority does not follow the order of arguments. The
// exact output also shows that the library paths are not printed in addition.
TEST_F(CmdLineProcess, VersionWinsOverQt)
{
    const auto result = run({"--qt", "--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "1.3.153.28371 plugin\n");
}

TEST_F(CmdLineProcess, LocationsPrintsEveryKind)
{
    const auto result = run({"x", "--locations", "y"});
    EXPECT_EQ(result.exitCode, 0);
    const auto lines = splitLines(result.out);
    // A kind with one directory takes one line; a kind with several takes an opening line, one
    // line per directory and a closing bracket. With 14 single kinds and 8 kinds holding 18
    // directories, that is 14 + 18 + 16 = 48.
    EXPECT_EQ(lines.size(), 48u) << result.out;

    const std::string user = home + "/.local/share/KESTO/Vyro Video";
    auto presets = std::find(lines.begin(), lines.end(), "Dir::Presets = [");
    ASSERT_NE(presets, lines.end());
    // The checks below index from the heading up to presets[4], so five lines must be there.
    ASSERT_GE(lines.end() - presets, 5);
    EXPECT_EQ(presets[1], "  " + user + "/Presets");
    EXPECT_EQ(presets[2], "  " + user);
    EXPECT_EQ(presets[3].rfind("  /", 0), 0u);
    // The expected ending is 27 characters long. What precedes it depends on where the probe is
    // installed, so only the indentation, the leading slash and this ending are compared.
    EXPECT_EQ(presets[3].substr(presets[3].size() - 27), "/Contents/Resources/Presets");
    EXPECT_EQ(presets[4], "]");

    // One "Dir::" line per kind, 22 in all: the unused value 5 has none.
    int kinds = 0;
    int installed = 0;
    for (const auto &line : lines) {
        // rfind with position 0 can match only at the start of the line, and the comparison adds 1
        // or 0.
        kinds += line.rfind("Dir::", 0) == 0;
        if (line.rfind("Dir::InstalledData = ", 0) == 0) {
            ++installed;
            EXPECT_NE(line.back(), '[');
        }
    }
    EXPECT_EQ(kinds, 22);
    EXPECT_EQ(installed, 1);
    EXPECT_EQ(lines.front().rfind("Dir::InstalledData = ", 0), 0u);
    EXPECT_EQ(lines.back(), "Dir::UserDownloads = " + home + "/Downloads");
}

TEST_F(CmdLineProcess, QtPrintsTheLibraryLocations)
{
    const auto result = run({"--qt"});
    EXPECT_EQ(result.exitCode, 0);
    const auto lines = splitLines(result.out);
    // One heading and 15 locations make 16 lines, which puts the last location at index 15.
    ASSERT_EQ(lines.size(), 16u) << result.out;
    EXPECT_EQ(lines[0], "QLibraryInfo paths:");
    EXPECT_EQ(lines[1].rfind("PrefixPath => ", 0), 0u);
    EXPECT_EQ(lines[15].rfind("SettingsPath => ", 0), 0u);
}

// "--console" is taken out of the arguments but does not count as handled, so the probe returns 3
// and prints nothing.
TEST_F(CmdLineProcess, PositionalArgumentsAloneAreNotHandled)
{
    const auto result = run({"base", "--console", "trace", "log"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "");
}

} // namespace
