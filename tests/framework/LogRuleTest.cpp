/*
 * Feeds literal texts to the rule parser, the rule file parser and the processor information
 * parser, and compares the returned fields, all within the test process. The rule tests are tables
 * whose texts go through one helper, so the coverage, matching and printing checks also depend on
 * parsing. A parsed rule is then used in two ways: compared with another rule, or matched against
 * a logging category and applied to its switches. Failure cases check what stays unchanged as well
 * as what is reported.
 */
#include "framework/LogRule.h"
#include "framework/LogRuleFile.h"
#include "framework/platform/CpuInfo.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <cstring>
#include <string>

namespace {

using Kesto::LogRule;

// Turns a text that must be valid into a rule. The check inside doesn't stop the test: on a failed
// parse the text is printed and the caller goes on with whatever the rule then holds.
LogRule rule(const char *text)
{
    LogRule r;
    EXPECT_TRUE(LogRule::parse(r, text, std::strlen(text), nullptr)) << text;
    return r;
}

TEST(LogRule, ParseAcceptsLevelWordsAndAFinalStar)
{
    struct Case {
        const char *text;
        const char *pattern;
        int level;
        int kind;
    };
    // The star isn't stored: "x*" becomes the prefix "x", and a lone "*" becomes the empty prefix,
    // which fits every name. The four words for silence share QtFatalMsg. Levels are QtMsgType
    // values, whose numbers don't follow severity: QtInfoMsg is numerically above QtFatalMsg.
    const Case cases[] = {
        {"lib.kernel=debug", "lib.kernel", QtDebugMsg, LogRule::Exact},
        {" a.b = true ", "a.b", QtDebugMsg, LogRule::Exact},
        {"x*=info", "x", QtInfoMsg, LogRule::Prefix},
        {"*=warning", "", QtWarningMsg, LogRule::Prefix},
        {"q=critical", "q", QtCriticalMsg, LogRule::Exact},
        {"q=off", "q", QtFatalMsg, LogRule::Exact},
        {"q=none", "q", QtFatalMsg, LogRule::Exact},
        {"q=false", "q", QtFatalMsg, LogRule::Exact},
        {"q=fatal", "q", QtFatalMsg, LogRule::Exact},
    };
    for (const Case &c : cases) {
        const LogRule r = rule(c.text);
        EXPECT_EQ(r.pattern, QByteArray(c.pattern)) << c.text;
        EXPECT_EQ(r.level, c.level) << c.text;
        EXPECT_EQ(r.kind, c.kind) << c.text;
    }
}

TEST(LogRule, ParseFailureQuotesThePieceAndLeavesTheRuleAlone)
{
    // The pieces fail for a second equals sign, a blank name, a blank level, an unknown word, a
    // capital letter, a star before the end, a doubled star, a star in the middle and a missing
    // equals sign.
    for (const char *bad : {"a=b=c", " =debug", "x= ", "x=loud", "x=Debug", "*x=debug", "x**=debug",
                            "x*y=debug", "nothing"}) {
        LogRule r;
        r.pattern = "kept";
        // Text already in the error string must survive, because messages are appended. The piece
        // is quoted untrimmed, so " =debug" keeps its leading blank.
        QString errors = QStringLiteral("before;");
        EXPECT_FALSE(LogRule::parse(r, bad, std::strlen(bad), &errors)) << bad;
        EXPECT_EQ(r.pattern, QByteArray("kept"));
        EXPECT_EQ(errors, QStringLiteral("before;Logger ERROR: LogRule::parse() failed on \"")
                              + QString::fromLatin1(bad) + QLatin1Char('"'));
    }
}

TEST(LogRule, Covers)
{
    struct Case {
        const char *a;
        const char *b;
        bool covers;
    };
    // A prefix covers names and longer prefixes that begin with it: "lib" fits "lib.x" but not the
    // shorter "li". An exact rule covers only the same exact name, never a prefix rule, even one
    // with equal text.
    const Case cases[] = {
        {"*=debug", "anything=debug", true},  {"lib*=debug", "lib.kernel=info", true},
        {"lib*=debug", "lib.x*=info", true},  {"lib*=debug", "li=info", false},
        {"lib=debug", "lib=info", true},      {"lib=debug", "lib*=info", false},
        {"lib=debug", "lib.kernel=info", false}, {"lib.kernel*=debug", "lib*=info", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LogRule::covers(rule(c.a), rule(c.b)), c.covers) << c.a << " covers " << c.b;
}

TEST(LogRule, MatchesAndSetsTheCategorySwitches)
{
    QLoggingCategory category("lib.kernel");
    struct Case {
        const char *rule;
        bool matches, debug, info, warning, critical;
    };
    const Case cases[] = {
        {"lib.kernel=debug", true, true, true, true, true},
        {"lib*=info", true, false, true, true, true},
        {"*=warning", true, false, false, true, true},
        {"lib.kernel=critical", true, false, false, false, true},
        {"lib.kernel=off", true, false, false, false, false},
        {"lib.kern=debug", false, false, false, false, false},
        {"lib.kernel.x*=debug", false, false, false, false, false},
    };
    // One category object serves all cases, so applyTo() has to set switches both ways:
    // "lib*=info" must turn off the debug output that the first case turned on.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        const LogRule r = rule(c.rule);
        EXPECT_EQ(r.matches(category.categoryName()), c.matches);
        if (!c.matches)
            continue;
        ASSERT_TRUE(r.applyTo(category));
        EXPECT_EQ(category.isDebugEnabled(), c.debug);
        EXPECT_EQ(category.isInfoEnabled(), c.info);
        EXPECT_EQ(category.isWarningEnabled(), c.warning);
        EXPECT_EQ(category.isCriticalEnabled(), c.critical);
    }
    LogRule odd = rule("x=debug");
    // A level outside the known message types makes applyTo() return false and prints as
    // "<error>".
    odd.level = 17;
    EXPECT_FALSE(odd.applyTo(category));
    EXPECT_EQ(odd.toText(), QByteArray("x=<error>"));
    EXPECT_EQ(rule("*=critical").toText(), QByteArray("*=critical"));
}

TEST(LogRuleFile, SectionNamesAreTrimmedAndLowerCased)
{
    // Lines before the first section are dropped, and so is "e=debug", because the blank inside
    // "[Vyro Video]" is kept and the name then differs. A section that comes again adds to its
    // earlier text, which gives "a=debug;d=debug;". Carriage returns and comments disappear, and
    // line ends become semicolons.
    const QByteArray content = "early=debug\n"
                               "[ Common ]\r\n"
                               "a=debug\r\n"
                               "[vyrovideo]#x\n"
                               "# only a comment\n"
                               "b=info;c=warning\n"
                               "[COMMON]\n"
                               "d=debug\n"
                               "[Vyro Video]\n"
                               "e=debug\n";
    const auto text = Kesto::parseLogRuleFile(content, Kesto::applicationLogSection());
    EXPECT_EQ(Kesto::applicationLogSection(), QStringLiteral("vyrovideo"));
    EXPECT_EQ(text.common, QByteArray("a=debug;d=debug;"));
    EXPECT_EQ(text.application, QByteArray("b=info;c=warning;"));
}

TEST(CpuInfo, FirstProcessorOnlyAndValuesCut)
{
    // The 2000 characters are longer than the 1023 that are kept, so this value shows the cut.
    const std::string longFlags(2000, 'f');
    const std::string text = "processor\t: 0\n"
                             "model name\t: Test CPU @ 3GHz\n"
                             "flags\t\t: " + longFlags + "\n"
                             "\n"
                             "processor\t: 1\n"
                             "model name\t: Other\n";
    const auto info = Kesto::Platform::parseCpuInfo(text);
    EXPECT_EQ(info.brand, "Test CPU @ 3GHz");
    EXPECT_EQ(info.features, std::string(1023, 'f'));

    // The blank line ends the first processor, so the flags after it don't count.
    const auto noFlags = Kesto::Platform::parseCpuInfo("processor : 0\nmodel name : X\n\nflags : late\n");
    EXPECT_EQ(noFlags.brand, "X");
    EXPECT_EQ(noFlags.features, "");
    const auto empty = Kesto::Platform::parseCpuInfo("");
    EXPECT_TRUE(empty.brand.empty() && empty.features.empty());
}

} // namespace
