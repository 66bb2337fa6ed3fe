/*
 * Tests the logger from outside: a probe program runs as a child process, and the test compares
 * what reached its stderr, the log file and the captured system log. The fixture holds a temporary
 * directory and a map of environment changes; a test adjusts the map, runs the child to its end
 * and then reads the files. The first line the child prints on stdout is its process id, from
 * which expected lines are built. Tests that run several children in one directory delete or reset
 * files in between, so that one run can't satisfy the checks of the next.
 */
#include "ProbeRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace {

using Kesto::Testing::contains;
using Kesto::Testing::countOf;
using Kesto::Testing::EnvChanges;
using Kesto::Testing::ProbeResult;
using Kesto::Testing::readWholeFile;
using Kesto::Testing::splitLines;
using Lines = std::vector<std::string>;

// Whole-text match when anchored with ^...$, else a search.
bool matches(const std::string &text, const std::string &pattern)
{
    // No multiline option is set, so ^ and $ don't stop at inner line feeds, and a dot doesn't
    // cross them. Text of several lines therefore needs an unanchored pattern. An invalid pattern
    // counts as no match.
    return QRegularExpression(QString::fromStdString(pattern)).match(QString::fromStdString(text)).hasMatch();
}

// The default rules as the log header lists them, followed by more.
Lines defaultsAnd(const Lines &more)
{
    // The order matters, since callers compare whole lists. The header test also relies on there
    // being three defaults, which fixes the index of the separator below them.
    Lines rules{"*=critical", "qt*=info", "qt.widgets.painting=warning"};
    rules.insert(rules.end(), more.begin(), more.end());
    return rules;
}

// One process of the probe per scenario, with a temporary HOME, no XDG variables and
// the system log captured into a file.
class LoggerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("h")));
        // An empty optional takes the variable out of the child's environment, so rules and
        // directories set for whoever runs the tests can't change a result. A string replaces the
        // inherited value.
        env = {
            {"HOME", path("h")},
            {"XDG_DATA_HOME", std::nullopt},
            {"XDG_STATE_HOME", std::nullopt},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"KESTO_LOG_RULES", std::nullopt},
            {"QT_LOGGING_RULES", std::nullopt},
            {"PROBE_SYSLOG", path("syslog.txt")},
        };
    }

    std::string path(const char *relative) const
    {
        return tmp.filePath(QString::fromUtf8(relative)).toStdString();
    }

    std::string userLogDir() const { return path("h/.local/state/KESTO/Logs"); }

    // Runs the probe in its "logger" mode and expects a normal exit; tests of a fatal end or
    // another mode call runProcess() themselves. The program path is passed twice because the
    // argument list includes argv[0]. Each call overwrites pid, so checks that use it belong to
    // the latest run.
    ProbeResult runLogger(const std::vector<std::string> &options)
    {
        std::vector<std::string> args{FRAMEWORK_PROBE, "logger"};
        args.insert(args.end(), options.begin(), options.end());
        ProbeResult result = Kesto::Testing::runProcess(FRAMEWORK_PROBE, args, env);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        pid = result.out.substr(0, result.out.find('\n'));
        return result;
    }

    // The lines between "Active Log Rules:" and the closing separator of the header.
    static Lines activeRules(const std::string &text)
    {
        Lines rules;
        const Lines lines = splitLines(text);
        auto it = std::find(lines.begin(), lines.end(), "Active Log Rules:");
        // The marker makes a missing list fail the comparison visibly, where an empty result could
        // look like a list without rules.
        if (it == lines.end())
            return {"<no rule list>"};
        // Four stars are needed to recognize the separator, because the rule "*=critical" also
        // begins with a star. Only the first list in the text is read, so a file with several
        // headers yields the oldest one.
        for (++it; it != lines.end() && it->rfind("****", 0) != 0; ++it)
            rules.push_back(*it);
        return rules;
    }

    Lines systemLogLines() const
    {
        Lines lines;
        // A captured line is a priority, a bar and the logged text, as in "3|[123] ...". Cutting
        // at the first bar leaves later bars in the text alone. Without a bar, npos + 1 wraps to 0
        // and the whole line is kept.
        for (const auto &line : splitLines(readWholeFile(path("syslog.txt"))))
            lines.push_back(line.substr(line.find('|') + 1));
        return lines;
    }

    // Puts the bytes unchanged where the logger looks for the user's rules, so a test can include
    // bytes that aren't UTF-8. The file closes on return, so its content is on disk before a child
    // starts. A failed assertion here leaves only this helper, not the calling test.
    void writeRuleFile(const std::string &content)
    {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(userLogDir())));
        QFile file(QString::fromStdString(userLogDir() + "/LogRules.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), static_cast<qint64>(content.size()));
    }

    // Its destructor removes the directory with all logs, so nothing has to be cleaned up at the
    // end of a test.
    QTemporaryDir tmp;
    EnvChanges env;
    std::string pid;
};

TEST_F(LoggerProcess, RuleSourcesGiveTheActiveRules)
{
    struct Case {
        const char *name;
        std::optional<std::string> envRules;
        Lines expected;
    };
    // A later rule removes earlier ones it covers, whatever their level: "lib*=warning" displaces
    // "lib.kernel=debug". In the other direction, "lib.kernel=debug" after "lib*=debug" goes
    // because it has the same level and changes nothing. In the hash case the comment swallows the
    // next line too; otherwise "qt*=debug" would replace the default "qt*=info".
    const Case cases[] = {
        {"no sources", std::nullopt, defaultsAnd({})},
        {"one exact rule", "lib.kernel=debug", defaultsAnd({"lib.kernel=debug"})},
        {"later prefix covers exact", "lib.kernel=debug;lib*=warning", defaultsAnd({"lib*=warning"})},
        {"backward pass drops same level", "lib*=debug;lib.kernel=debug", defaultsAnd({"lib*=debug"})},
        {"hash ends the text", "lib.kernel=debug # c\nqt*=debug", defaultsAnd({"lib.kernel=debug"})},
        {"empty variable", "", defaultsAnd({})},
        // The user's rule replaces the default one, and "qt*" then covers it.
        {"repaint trace opened", "qt.widgets.painting=info", {"*=critical", "qt*=info"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        env["KESTO_LOG_RULES"] = c.envRules;
        const std::string logPath = path("rules.log");
        // A recent log is appended to, and activeRules() reads the first header, so a file left
        // behind would show the rules of the previous case.
        QFile::remove(QString::fromStdString(logPath));
        const ProbeResult result = runLogger({"--path", logPath});
        EXPECT_EQ(activeRules(readWholeFile(logPath)), c.expected);
        EXPECT_FALSE(contains(result.err, "Errors during Logger initialization")) << result.err;
    }
}

TEST_F(LoggerProcess, DefaultRulesShowCriticalEverywhereAndInfoForQt)
{
    // The catch-all default is critical, so the warning and debug lines of lib.kernel must be
    // absent. The info line of qt.x passes through the "qt*" rule.
    const ProbeResult result = runLogger({"--path", path("x.log")});
    EXPECT_FALSE(contains(result.err, "w-kernel"));
    EXPECT_FALSE(contains(result.err, "d-kernel"));
    EXPECT_TRUE(contains(result.err, "[crt] [lib.kernel] "));
    EXPECT_TRUE(contains(result.err, "c-kernel"));
    EXPECT_TRUE(contains(result.err, "[inf] [qt.x] i-qt\n"));
}

// The toolkit's repaint trace stays at the toolkit's own level under the default rules, so a
// dialog does not flood the log; a user rule still opens it.
TEST_F(LoggerProcess, RepaintTraceIsQuietUnlessARuleOpensIt)
{
    struct Case {
        const char *name;
        std::optional<std::string> envRules;
        bool traced;
    };
    // The exact rule replaces the default for the same name. The prefix "qt.widgets" covers that
    // default and so removes it, which opens the trace although the user never names the painting
    // category.
    const Case cases[] = {
        {"default rules", std::nullopt, false},
        {"exact user rule", "qt.widgets.painting=info", true},
        {"user prefix rule", "qt.widgets*=debug", true},
    };
    // This Qt platform plugin draws into memory, so the message box needs no display.
    env["QT_QPA_PLATFORM"] = "offscreen";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        env["KESTO_LOG_RULES"] = c.envRules;
        const std::string logPath = path("box.log");
        QFile::remove(QString::fromStdString(logPath));
        const ProbeResult result = Kesto::Testing::runProcess(
            FRAMEWORK_PROBE, {FRAMEWORK_PROBE, "logger-message-box", "--path", logPath}, env);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // This line shows that the dialog ran through. Without it, the quiet case could pass
        // because nothing was ever painted.
        ASSERT_TRUE(contains(result.err, "box-closed")) << result.err;
        const std::string file = readWholeFile(logPath);
        EXPECT_EQ(contains(result.err, "[qt.widgets.painting] Marking "), c.traced) << result.err;
        EXPECT_EQ(contains(file, "[qt.widgets.painting] Marking "), c.traced);
        EXPECT_EQ(contains(readWholeFile(path("syslog.txt")), "[qt.widgets.painting] Marking "), c.traced);
        // The capture is removed after it is read, so a trace from the second case can't make the
        // third one pass.
        QFile::remove(QString::fromStdString(path("syslog.txt")));
    }
}

TEST_F(LoggerProcess, DebugRuleOpensTheCategory)
{
    // A rule sets the lowest level shown, so debug lets the warning through as well. Both expected
    // texts follow the category directly: these levels carry no source.
    env["KESTO_LOG_RULES"] = "lib.kernel=debug";
    const ProbeResult result = runLogger({"--path", path("x.log")});
    EXPECT_TRUE(contains(result.err, "[wrn] [lib.kernel] w-kernel\n"));
    EXPECT_TRUE(contains(result.err, "[dbg] [lib.kernel] d-kernel\n"));
}

TEST_F(LoggerProcess, BadRulesAreReportedOnceAndTheGoodOnesStay)
{
    // The text is split at semicolons and each piece is judged alone, so six failures don't stop
    // the seventh piece from becoming active.
    env["KESTO_LOG_RULES"] = "a=b=c; =debug; x= ;x=loud;*x=debug;x**=debug;x*=info";
    const std::string logPath = path("bad.log");
    const ProbeResult result = runLogger({"--path", logPath});
    EXPECT_EQ(activeRules(readWholeFile(logPath)), defaultsAnd({"x*=info"}));

    // The six messages are joined without a separator, in the order of the pieces, and printed as
    // one quoted string. That quoting puts a backslash before the inner quotes, hence the triple
    // escapes here. Each piece appears as written: " x= " keeps both blanks.
    const std::string expected =
        "[crt] [default] "
        "Errors during Logger initialization: \""
        "Logger ERROR: LogRule::parse() failed on \\\"a=b=c\\\""
        "Logger ERROR: LogRule::parse() failed on \\\" =debug\\\""
        "Logger ERROR: LogRule::parse() failed on \\\" x= \\\""
        "Logger ERROR: LogRule::parse() failed on \\\"x=loud\\\""
        "Logger ERROR: LogRule::parse() failed on \\\"*x=debug\\\""
        "Logger ERROR: LogRule::parse() failed on \\\"x**=debug\\\""
        "\"\n";
    EXPECT_EQ(countOf(result.err, "Errors during Logger initialization"), 1u) << result.err;
    // The critical line names its source between the category and the text.
    EXPECT_TRUE(matches(result.err, R"(\[crt\] \[default\] \[[^\]]*Logger\.cpp:\d+ [^\]]*\] Errors)"))
        << result.err;
    // The source part holds a line number and a function signature that change with the code.
    // Cutting it out lets everything else be compared literally, including the final line feed.
    std::string withoutSource = result.err;
    withoutSource = QString::fromStdString(withoutSource)
                        .remove(QRegularExpression(QStringLiteral(R"(\[[^\]]*Logger\.cpp:\d+ [^\]]*\] )")))
                        .toStdString();
    EXPECT_TRUE(contains(withoutSource, expected)) << result.err;
}

TEST_F(LoggerProcess, RuleFileSectionsCommonThenApplication)
{
    // Only the common section and the application's own one count, the latter after trimming and
    // lower-casing. The rule before any section and those under "[other]" and "[Vyro Video]" must
    // not appear. The single byte e9 isn't valid UTF-8; read as Latin-1 it is the letter that the
    // log shows as the two bytes c3 a9.
    writeRuleFile("before.any=debug\n"
                  "[other]\n"
                  "other.rule=debug\n"
                  "[ VyroVideo ]  # the application's own\n"
                  "app.\xe9=info\n"
                  "[common]\n"
                  "  common.a=warning   # trailing comment\n"
                  "\n"
                  "[Vyro Video]\n"
                  "spaced.name=debug\n");
    env["KESTO_LOG_RULES"] = "env.r=debug";
    const std::string logPath = path("file.log");
    const ProbeResult result = runLogger({"--path", logPath});
    // The order is defaults, environment, common section, application section, even though the
    // application section comes first in the file. It matters because a later rule can displace an
    // earlier one.
    EXPECT_EQ(activeRules(readWholeFile(logPath)),
              defaultsAnd({"env.r=debug", "common.a=warning", "app.\xc3\xa9=info"}));
    EXPECT_FALSE(contains(result.err, "Errors during Logger initialization")) << result.err;
}

TEST_F(LoggerProcess, UnreadableRuleFileIsReported)
{
    // A directory with the file's name exists but can't be opened as a file. Unlike removed read
    // permission, this also fails for the superuser.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(userLogDir() + "/LogRules.txt")));
    const ProbeResult result = runLogger({"--path", path("x.log")});
    // The message itself ends in a line feed, which the quoted output shows as a backslash and an
    // n. The real line feed comes after the closing quote.
    const std::string expected = "Errors during Logger initialization: \"Error opening \\\""
                                 + userLogDir() + "/LogRules.txt\\\"\\n\"\n";
    EXPECT_TRUE(contains(result.err, expected)) << result.err;
    EXPECT_EQ(countOf(result.err, "Errors during Logger initialization"), 1u);
}

TEST_F(LoggerProcess, EveryLineHasTheFixedFormatOnStderrAndTheSystemLog)
{
    const ProbeResult result = runLogger({"--path", path("x.log")});
    ASSERT_FALSE(pid.empty());
    // The fields are process id, time, thread, level, category and text. The thread is either
    // "main" or a hexadecimal id. The pattern is anchored, so a line broken in two would fail.
    const std::string line = "^\\[" + pid
        + R"(\] \[\d\d:\d\d:\d\d\] \[(main|[0-9a-f]+)\] \[(dbg|inf|wrn|crt|fatal)\] \[[^\]]*\] .*$)";
    const Lines lines = splitLines(result.err);
    ASSERT_FALSE(lines.empty());
    for (const auto &l : lines)
        EXPECT_TRUE(matches(l, line)) << l;

    // Returns the first line holding the text. When there is none it returns an empty string, so
    // the checks below fail normally and the end iterator is never dereferenced.
    const auto find = [&](const char *text) {
        auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string &l) { return contains(l, text); });
        return it == lines.end() ? std::string() : *it;
    };
    EXPECT_TRUE(contains(find("c-kernel"), "] [main] [crt] [lib.kernel] ["));
    EXPECT_TRUE(matches(find("c-kernel"),
                        (R"(\[crt\] \[lib\.kernel\] \[[^\]]*FrameworkProbe\.cpp:\d+ [^\]]*runLogger[^\]]*\] c-kernel$)")));
    // The source is named from the source root, not by where the build machine kept it.
    EXPECT_TRUE(contains(find("c-kernel"), "[crt] [lib.kernel] [tests/framework/FrameworkProbe.cpp:"))
        << find("c-kernel");
    // A line logged outside the main thread has to show the hexadecimal id.
    const std::string fromThread = find("from-thread");
    EXPECT_TRUE(matches(fromThread, R"(\] \[[0-9a-f]+\] \[crt\])")) << fromThread;
    EXPECT_FALSE(contains(fromThread, "[main]"));
    // Info lines carry no source; a text ending in a line feed gets no second one.
    EXPECT_TRUE(contains(result.err, "[inf] [qt.x] i-qt\n"));
    // The bracket opens the next logger line, so exactly one line feed stands between the two.
    EXPECT_TRUE(contains(result.err, "ends-with-lf\n["));

    // The system log receives the very same lines, with their priorities.
    EXPECT_EQ(systemLogLines(), lines);
    const std::string raw = readWholeFile(path("syslog.txt"));
    EXPECT_TRUE(contains(raw, "6|[" + pid)) << raw; // info
    EXPECT_TRUE(contains(raw, "3|[" + pid)) << raw; // critical
}

// A critical and a fatal line name their source between the category and the text, in
// every sink; the fatal one ends the process, and only after its line is out. Each sink is
// judged by its last logger line, so what a sanitizer prints after the abort does no harm.
TEST_F(LoggerProcess, CriticalAndFatalLinesNameTheirSource)
{
    struct Case {
        const char *level;
        const char *tag;
        bool endsTheProcess;
    };
    // The critical case is the control: the same line format must come out while the process still
    // ends with exit code 0.
    for (const Case &c : {Case{"critical", "crt", false}, Case{"fatal", "fatal", true}}) {
        SCOPED_TRACE(c.level);
        const std::string logPath = path("last.log");
        QFile::remove(QString::fromStdString(logPath));
        // Each case starts with no log and no capture, so the last line found can only come from
        // this child.
        QFile::remove(QString::fromStdString(path("syslog.txt")));
        const ProbeResult result = Kesto::Testing::runProcess(
            FRAMEWORK_PROBE, {FRAMEWORK_PROBE, "logger-last-line", c.level, "--path", logPath}, env);
        // A child killed by a signal is reported as -1 by runProcess(), so this accepts an abort
        // as well as a failing exit code.
        if (c.endsTheProcess)
            EXPECT_NE(result.exitCode, 0) << "the process went on after the fatal line";
        else
            EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string childPid = result.out.substr(0, result.out.find('\n'));
        ASSERT_FALSE(childPid.empty()) << result.err;

        // The second bracket tells ordinary lines from the closing "[pid] *** Logger shutdown
        // ***", which would otherwise be taken for the last line of the log file.
        const std::string linePrefix = "[" + childPid + "] [";
        const auto lastLoggerLine = [&](const Lines &lines) {
            // Searches from the end. If no line has the prefix, the marker returned below can't
            // match the pattern.
            auto it = std::find_if(lines.rbegin(), lines.rend(),
                                   [&](const std::string &l) { return l.rfind(linePrefix, 0) == 0; });
            return it == lines.rend() ? std::string("<no logger line>") : *it;
        };
        const std::string expected = "^\\[" + childPid + R"(\] \[\d\d:\d\d:\d\d\] \[main\] \[)" + c.tag
            + R"(\] \[default\] \[tests/framework/FrameworkProbe\.cpp:\d+ [^\]]*runLastLine[^\]]*\] last-words$)";
        const std::string onStderr = lastLoggerLine(splitLines(result.err));
        EXPECT_TRUE(matches(onStderr, expected)) << result.err;
        // The other sinks are compared with the stderr line itself, not with the pattern, so even
        // the time has to be the same.
        EXPECT_EQ(lastLoggerLine(splitLines(readWholeFile(logPath))), onStderr) << "log file";
        EXPECT_EQ(lastLoggerLine(systemLogLines()), onStderr) << "system log";
    }
}

TEST_F(LoggerProcess, LinesFromManyThreadsNeverInterleave)
{
    const std::string logPath = path("burst.log");
    const ProbeResult result = Kesto::Testing::runProcess(
        FRAMEWORK_PROBE, {FRAMEWORK_PROBE, "logger-burst", "--path", logPath}, env);
    ASSERT_EQ(result.exitCode, 0);
    // "main" isn't allowed as the thread here, since the burst comes from other threads. The 32
    // dots at the anchored end reveal a line that was cut short or had another one written into
    // it.
    const std::string line = R"(^\[\d+\] \[\d\d:\d\d:\d\d\] \[[0-9a-f]+\] \[crt\] \[lib\.kernel\] )"
                             R"(\[[^\]]+\] burst \d/\d+ \.{32}$)";
    const Lines stderrLines = splitLines(result.err);
    // The exact count catches lost lines, which the pattern check alone wouldn't notice.
    EXPECT_EQ(stderrLines.size(), 2000u);
    for (const auto &l : stderrLines)
        ASSERT_TRUE(matches(l, line)) << l;

    // The filter drops the header and the closing line, which stderr doesn't get.
    Lines fileLines;
    for (const auto &l : splitLines(readWholeFile(logPath)))
        if (l.find("burst") != std::string::npos)
            fileLines.push_back(l);
    // Comparing whole lists also compares order: the threads may log in any sequence, but the file
    // and the system log must both have the one stderr shows.
    EXPECT_EQ(fileLines, stderrLines);
    EXPECT_EQ(systemLogLines(), stderrLines);
}

TEST_F(LoggerProcess, NewFileHoldsHeaderThenLinesAndEndsWithShutdown)
{
    const std::string logPath = path("new.log");
    const ProbeResult result = runLogger({"--path", logPath});
    const std::string text = readWholeFile(logPath);
    const Lines lines = splitLines(text);
    // The header takes indices 0 to 13, with the three default rules at 10 to 12. This guard keeps
    // the fixed indices below within the list.
    ASSERT_GT(lines.size(), 16u);
    const std::string stars(40, '*');
    EXPECT_EQ(lines[0], stars);
    const char *labels[] = {"Started  : ", "Process  : ", "Version  : ", "OS       : ",
                            "CPU      : ", "PID      : ", "Thread ID: "};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(lines[1 + i].rfind(labels[i], 0), 0u) << lines[1 + i];
    EXPECT_TRUE(matches(lines[1], R"(^Started  : \d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)"));
    EXPECT_EQ(lines[2], std::string("Process  : ") + FRAMEWORK_PROBE);
    EXPECT_EQ(lines[3], "Version  : 1.3.153 / 1.3.153.28371 plugin");
    EXPECT_TRUE(contains(lines[5], " code: x86_64"));
    EXPECT_EQ(lines[6], "PID      : " + pid);
    EXPECT_TRUE(matches(lines[7], R"(^Thread ID: [0-9a-f]+ - main$)"));
    EXPECT_EQ(lines[8], stars);
    EXPECT_EQ(lines[9], "Active Log Rules:");
    EXPECT_EQ(lines[13], stars);

    // After the header come exactly the lines stderr got, minus the one logged after
    // shutdown, then the closing line.
    Lines body(lines.begin() + 14, lines.end());
    ASSERT_FALSE(body.empty());
    // The closing line goes only to the file, so it is checked and taken off before the rest is
    // compared with stderr.
    EXPECT_EQ(body.back(), "[" + pid + "] *** Logger shutdown ***");
    body.pop_back();
    Lines stderrLines = splitLines(result.err);
    ASSERT_FALSE(stderrLines.empty());
    EXPECT_TRUE(contains(stderrLines.back(), "after-shutdown"));
    // This line was logged after the file had been closed off, so only stderr has it.
    stderrLines.pop_back();
    EXPECT_EQ(body, stderrLines);
    EXPECT_FALSE(contains(text, "after-shutdown"));

    struct stat info;
    ASSERT_EQ(::stat(logPath.c_str(), &info), 0);
    // The mask selects the write bits of group and others. Read bits are left open, as they may
    // depend on the umask.
    EXPECT_EQ(info.st_mode & 022, 0u) << std::oct << info.st_mode;
    // The path given after the first message did not count.
    EXPECT_FALSE(QFile::exists(QStringLiteral("ignored.log")));
}

// A program installed below a path longer than any first guess at its length still knows
// its whole path: in the log header, and in the bundle whose resources it looks up.
TEST_F(LoggerProcess, ProgramBelowALongPathKnowsItsWholePath)
{
    std::string dir = path("deep");
    // Six levels of 201 characters each, slash included, add 1206 to the path. Each name stays
    // below the usual limit of 255 bytes, so only the total length is unusual.
    for (int i = 0; i < 6; ++i)
        dir += "/" + std::string(200, char('a' + i));
    const std::string bundle = dir + "/Long.app";
    // The program sits two levels below the bundle, in "Contents", which is where the expected
    // resource directory is found too.
    const std::string program = bundle + "/Contents/Linux-x86-64/framework_probe";
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(program).parent_path(), error);
    ASSERT_FALSE(error) << error.message();
    // A symbolic link wouldn't do: canonical() would follow it back to the short path. A hard link
    // is the same file under a long name and costs no copying.
    std::filesystem::create_hard_link(FRAMEWORK_PROBE, program, error);
    if (error) { // another file system: a copy does as well
        ASSERT_TRUE(std::filesystem::copy_file(FRAMEWORK_PROBE, program));
    }
    // Makes sure that the path really is long; otherwise the checks below would prove little.
    ASSERT_GT(program.size(), 1100u);

    const std::string logPath = path("long.log");
    ProbeResult result = Kesto::Testing::runProcess(program, {program, "logger", "--path", logPath}, env);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Lines lines = splitLines(readWholeFile(logPath));
    ASSERT_GT(lines.size(), 2u);
    // The temporary directory may itself lie behind a symbolic link, so the expected path is
    // resolved first.
    EXPECT_EQ(lines[2], "Process  : " + std::filesystem::canonical(program).string());

    result = Kesto::Testing::runProcess(program, {program, "cmdline", "--locations"}, env);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Lines locations = splitLines(result.out);
    ASSERT_FALSE(locations.empty());
    EXPECT_EQ(locations.front(),
              "Dir::InstalledData = " + std::filesystem::canonical(bundle).string() + "/Contents/Resources");
}

TEST_F(LoggerProcess, ExistingFileAppendsWithinADayAndStartsAfreshAfter)
{
    struct Case {
        const char *name;
        int ageHours;
        bool keepsOldContent;
    };
    // The two ages lie one hour either side of the limit of 24 hours.
    for (const Case &c : {Case{"23 hours", 23, true}, Case{"25 hours", 25, false}}) {
        SCOPED_TRACE(c.name);
        const std::string logPath = path("old.log");
        {
            // The inner block closes the file before its time is set. A write flushed afterwards
            // would make the modification time current again.
            QFile file(QString::fromStdString(logPath));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("old content\n");
        }
        // The final check expects exactly this mode, so neither appending nor starting afresh may
        // widen the permissions.
        ASSERT_EQ(::chmod(logPath.c_str(), 0600), 0);
        // For 23 hours this goes back 82800 seconds, for 25 hours 90000; a day has 86400.
        const time_t then = std::time(nullptr) - c.ageHours * 3600;
        const struct utimbuf times = {then, then};
        ASSERT_EQ(::utime(logPath.c_str(), &times), 0);

        runLogger({"--path", logPath});
        const std::string text = readWholeFile(logPath);
        const std::string header = std::string(40, '*') + "\nStarted  : ";
        // An append leaves three empty lines between the old content and the new header. A fresh
        // start puts the header at position 0, with nothing of the old content before it.
        if (c.keepsOldContent)
            EXPECT_EQ(text.rfind("old content\n\n\n\n" + header, 0), 0u) << text;
        else
            EXPECT_EQ(text.rfind(header, 0), 0u) << text;
        EXPECT_TRUE(contains(text, "c-kernel"));

        struct stat info;
        ASSERT_EQ(::stat(logPath.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST_F(LoggerProcess, PathSetAfterInitStillCounts)
{
    const std::string logPath = path("late.log");
    // The log file must not be fixed during initialization, or the text would land in the default
    // file.
    runLogger({"--path-after-init", logPath});
    EXPECT_TRUE(contains(readWholeFile(logPath), "c-kernel"));
}

TEST_F(LoggerProcess, DefaultFileIsInTheUserLogDirectory)
{
    runLogger({});
    // With XDG_STATE_HOME removed, the directory is derived from the temporary HOME.
    EXPECT_TRUE(contains(readWholeFile(userLogDir() + "/KESTO.log"), "c-kernel"));
}

// Every way of failing to open the file: the notice comes once, no file is written
// anywhere, and stderr and the system log still get every line.
TEST_F(LoggerProcess, UnopenableFileIsReportedOnceAndTheOtherSinksGoOn)
{
    struct Case {
        const char *name;
        std::vector<std::string> options;
        bool homeIsAFile;
    };
    // The second case also shows that a missing directory in a given path isn't created. In the
    // third, no path is given and the default directory can't be made below a regular file. That
    // case has to stay last: removeRecursively() doesn't delete a regular file, so a following
    // mkpath() would fail.
    const Case cases[] = {
        {"empty path", {"--path", ""}, false},
        {"missing directory", {"--path", path("missing/x.log")}, false},
        {"home is a regular file", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(tmp.filePath(QStringLiteral("h"))).removeRecursively();
        QFile::remove(tmp.filePath(QStringLiteral("syslog.txt")));
        if (c.homeIsAFile) {
            QFile home(tmp.filePath(QStringLiteral("h")));
            ASSERT_TRUE(home.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("h")));
        }

        // runLogger() also checks the exit code here, so losing the log file must not make the
        // process fail.
        const ProbeResult result = runLogger(c.options);
        // Many messages follow the failed attempt, so a count of one shows that the notice isn't
        // repeated for each of them.
        EXPECT_EQ(countOf(result.err, "*** initLogFile() FAILED: can't open "), 1u) << result.err;
        EXPECT_TRUE(contains(result.err, "c-kernel"));
        EXPECT_TRUE(contains(result.err, "last"));
        const std::string systemLog = readWholeFile(path("syslog.txt"));
        EXPECT_EQ(countOf(systemLog, "*** initLogFile() FAILED: can't open "), 1u);
        EXPECT_TRUE(contains(systemLog, "c-kernel"));
        EXPECT_TRUE(contains(systemLog, "last"));

        QStringList files;
        // Hidden entries are included because the default log directory lies below ".local", where
        // a stray file would otherwise be missed.
        QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QFileInfo(it.next()).fileName();
        // The capture belongs to the test, and so does the regular file "h" in the third case. Any
        // other name left in the list is a log written to an unexpected place.
        files.removeAll(QStringLiteral("syslog.txt"));
        if (c.homeIsAFile)
            files.removeAll(QStringLiteral("h"));
        EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(LoggerProcess, WritableLogUnderAFileHomeReturnsThePath)
{
    QFile home(tmp.filePath(QStringLiteral("h")));
    // SetUp() made "h" a directory, which has to go before a file can take its name.
    QDir(home.fileName()).removeRecursively();
    ASSERT_TRUE(home.open(QIODevice::WriteOnly));
    home.close();
    const ProbeResult result =
        Kesto::Testing::runProcess(FRAMEWORK_PROBE, {FRAMEWORK_PROBE, "writable-log"}, env);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The directory can't exist below a regular file, yet the path is still printed in full and
    // the exit code is 0.
    EXPECT_EQ(result.out, userLogDir() + "\n");
}

} // namespace
