/*
 * Checks the name that a separate probe program prints for different environments. runProbe starts
 * the probe with a chosen environment and working directory, sends its standard output to a
 * temporary file, waits for it to end and returns the lines. A line starts with "ok " and the
 * name, or with "error " and a reason. The tests expect two lines per run, so the second shows
 * whether a later call in the same process repeats the first result or tries again. Files reserved
 * under a test's TempDir disappear with it.
 */
#include "tests/ofx/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cctype>

using namespace Kesto::OFXTest;

namespace {

struct ProbeResult {
    std::vector<std::string> lines;
};

// Runs the probe in a fresh process with exactly `env` as its environment, in `cwd`.
ProbeResult runProbe(const std::vector<std::string>& env, const std::string& cwd,
                     const std::vector<std::string>& args = {})
{
    // The output goes to its own directory, apart from cwd, so it cannot mix with files the probe
    // reserves there. The lines are read before this directory is removed on return.
    TempDir out;
    const std::string outPath = out.path() + "/out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added, so standard output is opened before the child
    // changes directory.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv{const_cast<char*>(VYRO_SHARED_NAME_PROBE)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Pointers into these strings are taken only once the list is complete: a later push_back
    // could move the strings and leave envp pointing at freed memory.
    std::vector<std::string> fullEnv = env;
    // Sanitizer runtime options must reach the probe too.
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* v = std::getenv(keep))
            fullEnv.push_back(std::string(keep) + "=" + v);
    }
    std::vector<char*> envp;
    for (const auto& e : fullEnv)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself and does not set errno, so success is a plain 0.
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The output file is complete only after the probe has ended, so the wait must come before
    // read_lines.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "probe status " << status;
    return ProbeResult{read_lines(outPath)};
}

// Gives the name after "ok ", or an empty string for an error line, which then fails the caller's
// length check. Passing 0 to rfind makes it match at the start of the line only.
std::string nameOf(const std::string& line)
{
    return line.rfind("ok ", 0) == 0 ? line.substr(3) : std::string();
}

} // namespace

// Which variable wins, and how the separator is added. Each row runs in its own process,
// because the name is made once per process.
TEST(SharedName, DirectoryChoiceAndSeparator)
{
    TempDir tmp;
    const std::string t = tmp.path();
    mkdir((t + "/d").c_str(), 0700);
    mkdir((t + "/t").c_str(), 0700);
    mkdir((t + "/m").c_str(), 0700);
    mkdir((t + "/e").c_str(), 0700);
    // The row with an empty KESTO_RPC_DIR yields a relative name, so the probe needs a known
    // working directory in which the file can be found.
    mkdir((t + "/cwd").c_str(), 0700);

    // The rows give the precedence KESTO_RPC_DIR, TMPDIR, TMP, TEMP, then /tmp. A set but empty
    // KESTO_RPC_DIR still wins and gives a bare relative name. A directory that already ends in a
    // slash or backslash gets no second separator.
    struct Row {
        std::vector<std::string> env;
        std::string expectedPrefix; // before the six random characters
    } rows[] = {
        {{"KESTO_RPC_DIR=" + t + "/d", "TMPDIR=" + t + "/t"}, t + "/d/kesto-"},
        {{"KESTO_RPC_DIR=" + t + "/d/"}, t + "/d/kesto-"},
        {{"KESTO_RPC_DIR=" + t + "/d\\"}, t + "/d\\kesto-"},
        {{"KESTO_RPC_DIR=", "TMPDIR=" + t + "/t"}, "kesto-"},
        {{"TMPDIR=" + t + "/t", "TMP=" + t + "/m"}, t + "/t/kesto-"},
        {{"TMP=" + t + "/m", "TEMP=" + t + "/e"}, t + "/m/kesto-"},
        {{"TEMP=" + t + "/e"}, t + "/e/kesto-"},
        {{}, "/tmp/kesto-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expectedPrefix);
        const ProbeResult r = runProbe(row.env, t + "/cwd");
        ASSERT_EQ(r.lines.size(), 2u);
        const std::string name = nameOf(r.lines[0]);
        // Must stop the test on failure: the substr calls and name.front() below rely on a name of
        // at least this length.
        ASSERT_EQ(name.size(), row.expectedPrefix.size() + 6) << r.lines[0];
        EXPECT_EQ(name.substr(0, row.expectedPrefix.size()), row.expectedPrefix);
        const std::string suffix = name.substr(row.expectedPrefix.size());
        // The lambda takes unsigned char because isalnum is undefined for negative values other
        // than EOF.
        EXPECT_TRUE(std::all_of(suffix.begin(), suffix.end(), [](unsigned char c) { return std::isalnum(c); }))
            << suffix;
        EXPECT_EQ(r.lines[1], r.lines[0]) << "the name is made once per process";

        // The reservation stays, readable and writable by its owner only.
        const std::string file = name.front() == '/' ? name : t + "/cwd/" + name;
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        // This file lies outside the test's TempDir, so it has to be removed by hand.
        if (row.expectedPrefix == "/tmp/kesto-")
            unlink(file.c_str());
    }
}

TEST(SharedName, DirectoryTooLongIsRefusedAndNothingIsReserved)
{
    TempDir tmp;
    const std::string longDir(2000, 'x');
    const ProbeResult r = runProbe({"KESTO_RPC_DIR=" + longDir}, tmp.path());
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_THAT(r.lines[0], testing::StartsWith("error sharedName: directory too long"));
    EXPECT_EQ(r.lines[1], r.lines[0]) << "a later call tries again and fails the same way";

    // Just fits: 1,023 characters and the terminator.
    const std::string fits = tmp.path() + "/" + std::string(1023 - tmp.path().size() - 1 - 13, 'y');
    // The directory is 1010 characters long; "/kesto-" adds 7 and the random part 6, which makes
    // 1023.
    const ProbeResult edge = runProbe({"KESTO_RPC_DIR=" + fits}, tmp.path());
    ASSERT_EQ(edge.lines.size(), 2u);
    // The directory does not exist, so mkstemp fails; the length check let it through.
    EXPECT_THAT(edge.lines[0], testing::StartsWith("error sharedName: cannot reserve"));
    // One more character makes 1024, so the length check answers before any attempt to reserve.
    const ProbeResult over = runProbe({"KESTO_RPC_DIR=" + fits + "y"}, tmp.path());
    EXPECT_THAT(over.lines.at(0), testing::StartsWith("error sharedName: directory too long"));
}

TEST(SharedName, FailedReservationIsRetriedByTheNextCall)
{
    TempDir tmp;
    const std::string dir = tmp.path() + "/later";
    // The directory does not exist when the probe starts, so the first call fails. Success on the
    // second line shows that a failure is not kept as the process's result.
    const ProbeResult r = runProbe({"KESTO_RPC_DIR=" + dir}, tmp.path(), {"mkdir-and-retry"});
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_THAT(r.lines[0], testing::StartsWith("error sharedName: cannot reserve"));
    EXPECT_THAT(r.lines[1], testing::StartsWith("ok " + dir + "/kesto-"));
}
