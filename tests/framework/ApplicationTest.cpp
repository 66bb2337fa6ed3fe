/*
 * Starts probe programs as child processes and compares what they print and log with the expected
 * start-up, language, resource, threading and settings behaviour. A fixture test may first write
 * settings files; run() then prepares the environment, runs the probe and turns its output into a
 * ProbeRun. Standard output supplies named values, while standard error supplies the log, which
 * marker lines divide into steps. The temporary directory is the shared state: settings written
 * before run() reach the probe, and what the probe stores is read back afterwards. The last test
 * needs no process and calls the language rule directly.
 */
#include "ProbeRunner.h"

#include "framework/IdentifierPrefix.h"
#include "framework/translations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

namespace {

using Kesto::Testing::contains;
using Kesto::Testing::countOf;
using Kesto::Testing::EnvChanges;
using Kesto::Testing::ProbeResult;
using Kesto::Testing::readWholeFile;
using Kesto::Testing::splitLines;

// The leading ":/" places this directory in Qt's compiled-in resources, so a log line that
// contains it names a file from inside the program and not one on disk.
const std::string kQmDir = ":/translate/Translations/";

// Keeps the raw process result beside the parsed values, because the log checks need the unparsed
// standard error and failure messages print it.
struct ProbeRun {
    ProbeResult process;
    std::map<std::string, std::string> values; // the probe's "key=value" lines

    // An absent key reads as "<missing>", so a probe that stopped early cannot satisfy a check for
    // an empty value such as r["combo"] == "". Unlike the map's own operator, this one inserts
    // nothing and works on a const run.
    std::string operator[](const std::string &key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? std::string("<missing>") : it->second;
    }

    // Matches keep their log order, so callers can rely on the index as well as on the count.
    std::vector<std::string> logLines(const std::string &part) const
    {
        std::vector<std::string> lines;
        for (const auto &line : splitLines(process.err))
            if (contains(line, part))
                lines.push_back(line);
        return lines;
    }

    // The log between the probe's "@from" marker and the next marker.
    std::string logOfStep(const std::string &from) const
    {
        // Each line starting with '@' decides anew whether the following lines belong to the step:
        // "@first" opens the step "first" and the next different marker closes it. Marker lines
        // themselves are left out, and an unknown step gives an empty string.
        std::string part;
        bool inside = false;
        for (const auto &line : splitLines(process.err)) {
            if (!line.empty() && line[0] == '@') {
                inside = line == "@" + from;
                continue;
            }
            if (inside)
                part += line + "\n";
        }
        return part;
    }
};

// Every scenario is a process of its own with a fresh home, user and system settings,
// and the locale given only by LANG.
class ApplicationProcess : public ::testing::Test {
protected:
    // A failed ASSERT here makes the test framework skip the test body, so no probe starts without
    // its directories.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        for (const char *dir : {"home", "config", "system"})
            ASSERT_TRUE(QDir(tmp.path()).mkpath(QString::fromLatin1(dir)));
    }

    std::string path(const std::string &name) const { return tmp.path().toStdString() + "/" + name; }
    // This has to agree with XDG_CONFIG_HOME in run(), and systemSettingsFile() with
    // XDG_CONFIG_DIRS; otherwise the probe would read other files than the tests write.
    std::string userSettingsFile() const { return path("config/KESTO/Vyro Video.conf"); }
    std::string systemSettingsFile() const { return path("system/KESTO/Vyro Video.conf"); }

    // Replaces the whole file, since WriteOnly truncates it. The caller supplies complete lines
    // including their newline. The file is closed when this method returns, so a probe started
    // next sees the full content. A failed ASSERT leaves only this helper, not the calling test.
    void writeSettings(const std::string &file, const std::string &generalLines)
    {
        // Cutting at the last slash gives the parent directory, which does not exist before the
        // first write and which opening a file would not create.
        QDir().mkpath(QString::fromStdString(file.substr(0, file.rfind('/'))));
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(("[General]\n" + generalLines).c_str());
    }

    // Runs one scenario to its end. Several calls within one test share the same directories, so a
    // later run starts with the settings an earlier one stored.
    ProbeRun run(const char *probe, const std::string &scenario, const std::string &lang = "C",
            std::vector<std::string> extraArgs = {})
    {
        // LC_ALL and LANGUAGE would take precedence over LANG in the choice of locale, so they get
        // no value here. The lib.kernel debug rule is needed for the "[dbg]" lines that the
        // start-up trace compares.
        EnvChanges env = {
            {"QT_QPA_PLATFORM", std::string("offscreen")},
            {"HOME", path("home")},
            {"XDG_CONFIG_HOME", path("config")},
            {"XDG_CONFIG_DIRS", path("system")},
            {"XDG_DATA_HOME", std::nullopt},
            {"XDG_STATE_HOME", std::nullopt},
            {"LC_ALL", std::nullopt},
            {"LANGUAGE", std::nullopt},
            {"LANG", lang},
            {"KESTO_LOG_RULES", std::string("lib.kernel=debug")},
            {"QT_LOGGING_RULES", std::nullopt},
        };
        // The program itself comes first, as argv[0], which puts the scenario at argv[1] and any
        // extra arguments behind it.
        std::vector<std::string> args = {probe, scenario};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        ProbeRun result;
        result.process = Kesto::Testing::runProcess(probe, args, env);
        for (const auto &line : splitLines(result.process.out)) {
            const auto eq = line.find('=');
            // Only the first '=' separates, so values may contain more of them: "groups=(,)=
            // (p,)=p" gives the key "groups" and the value "(,)= (p,)=p". Lines without '=' are
            // dropped, and a repeated key keeps its last value.
            if (eq != std::string::npos)
                result.values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. The run
        // is therefore returned even after a failed exit code, and the caller's own checks still
        // execute.
        EXPECT_EQ(result.process.exitCode, 0) << result.process.err;
        return result;
    }

    // The test framework builds a new fixture object for each test, and the directory is deleted
    // with it, so stored settings do not pass from one test to another.
    QTemporaryDir tmp;
};

// No settings file exists beforehand, so the language can come only from LANG: de_DE.UTF-8 has to
// give "de", which must then appear in the user's settings file.
TEST_F(ApplicationProcess, StartUpTraceAndStoredSystemLanguage)
{
    const ProbeRun r = run(APP_PROBE, "startup", "de_DE.UTF-8");
    // The step and load messages in order, nothing else from the application object.
    // (A sanitizer's report may follow the log, so blank lines count only up to its end.)
    std::vector<std::string> trace;
    // The tag "[dbg] [lib.kernel] " is 19 characters long, so substr(tag + 19) leaves the bare
    // message, for example "KestoApplication ctor". Reading stops at the last destructor message.
    for (const auto &line : splitLines(r.process.err)) {
        ASSERT_FALSE(line.empty()) << "blank line in\n" << r.process.err;
        const auto tag = line.find("[dbg] [lib.kernel] ");
        if (tag != std::string::npos)
            trace.push_back(line.substr(tag + 19));
        if (contains(line, "KestoApplication dtor.+"))
            break;
    }
    // Comparing whole vectors checks order and number together: an additional, missing or moved
    // message fails. The three translation loads must fall between "set lang" and "lang done",
    // with the toolkit's file first and the application's last.
    const std::vector<std::string> expected = {
        "KestoApplication ctor",
        "KestoApplication ctor: init logger",
        "KestoApplication ctor: logger done",
        "KestoApplication ctor: init qrc",
        "KestoApplication ctor: qrc done",
        "KestoApplication ctor: init translations",
        "KestoApplication ctor: translations done",
        "KestoApplication ctor: set lang",
        "Loaded translation:  \"" + kQmDir + "qt_de.qm\"",
        "Loaded translation:  \"" + kQmDir + "kestolib_de.qm\"",
        "Loaded translation:  \"" + kQmDir + "vyro_for_ae_de.qm\"",
        "KestoApplication ctor: lang done",
        "KestoApplication ctor: icon done",
        "KestoApplication ctor: params done",
        "KestoApplication ctor: done",
        "KestoApplication dtor.0",
        "KestoApplication dtor.+",
    };
    EXPECT_EQ(trace, expected) << r.process.err;
    EXPECT_EQ(r["language"], "de");
    EXPECT_EQ(r["domain"], Kesto::organizationDomain());
    EXPECT_EQ(r["domain"], "vyrovideo.org");
    EXPECT_EQ(r["quitOnLastWindowClosed"], "0");
    EXPECT_TRUE(contains(readWholeFile(userSettingsFile()), "LangNo=de"))
        << readWholeFile(userSettingsFile());
}

// LANG is French in each run, so the rows that expect "en" for "9" and "xyz" also show that an
// unknown stored value does not fall back to the system language.
TEST_F(ApplicationProcess, StoredLanguageChoosesTranslationsAndIsStoredAsCode)
{
    struct Case {
        const char *langNo, *language, *close;
    };
    // The rows cover the numbers 0 to 7, the codes "cn" and "sp", two unknown values and an
    // upper-case code. "sp" must come out as "es" and "DE" as "de".
    const Case cases[] = {
        {"1", "de", "Schließen"}, {"2", "fr", "Fermer"},  {"3", "es", "Cerrar"},
        {"4", "ru", "Закрыть"},   {"5", "it", "Chiudi"},  {"6", "pt", "Fechar"},
        {"7", "jp", "閉じる"},     {"cn", "cn", "关闭"},    {"0", "en", "Close"},
        {"sp", "es", "Cerrar"},   {"9", "en", "Close"},   {"xyz", "en", "Close"},
        {"DE", "de", "Schließen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("LangNo=") + c.langNo);
        writeSettings(userSettingsFile(), std::string("LangNo=") + c.langNo + "\n");
        const ProbeRun r = run(APP_PROBE, "language", "fr_FR.UTF-8");
        EXPECT_EQ(r["language"], c.language);
        EXPECT_EQ(r["close"], c.close);
        // The newline after the code makes the check cover the end of the value. For the first row
        // the file must change from "LangNo=1" to "LangNo=de".
        EXPECT_TRUE(contains(readWholeFile(userSettingsFile()), std::string("LangNo=") + c.language + "\n"));
        // English counts too: it loads three files like the other languages instead of relying on
        // the untranslated source texts.
        const auto loads = r.logLines("Loaded translation: ");
        EXPECT_EQ(loads.size(), 3u) << r.process.err;
        for (const auto &line : loads)
            EXPECT_TRUE(contains(line, "Loaded translation:  \"" + kQmDir)) << line;
        EXPECT_TRUE(r.logLines("Error loading translation").empty()) << r.process.err;
    }
}

// With the plain probe the German text for this key is "Schließen". The "(Probe)" suffix therefore
// shows that the text came from probe_de.qm although the other layers can translate it as well.
TEST_F(ApplicationProcess, ApplicationTextsWinOverTheToolkits)
{
    writeSettings(userSettingsFile(), "LangNo=de\n");
    const ProbeRun r = run(APP_PROBE_DECOYS, "language", "C", {"--base", "probe"});
    EXPECT_EQ(r["language"], "de");
    EXPECT_EQ(r["close"], "Schließen (Probe)");
    EXPECT_EQ(r.logLines("Loaded translation:  \"" + kQmDir + "probe_de.qm\"").size(), 1u)
        << r.process.err;
}

// An empty base name leads to a search for vyro_video_de.qm, which the probe does not contain. The
// single warning means the other two layers still load, and the language stays "de" despite the
// failure.
TEST_F(ApplicationProcess, EmptyBaseNameFallsBackToTheProductName)
{
    writeSettings(userSettingsFile(), "LangNo=de\n");
    const ProbeRun r = run(APP_PROBE, "language", "C", {"--base", ""});
    EXPECT_EQ(r["language"], "de");
    const auto warnings = r.logLines("Error loading translation: ");
    ASSERT_EQ(warnings.size(), 1u) << r.process.err;
    EXPECT_TRUE(contains(warnings[0], "[wrn] [lib.kernel] Error loading translation:  \"" + kQmDir
                                          + "vyro_video_de.qm\""))
        << warnings[0];
}

// The user's setting and LANG both say German, so "fr" can come only from ForceLang in the system
// file. The upper-case "FR" is reduced to lower case, and the combo box holds that one language
// and is disabled.
TEST_F(ApplicationProcess, ForcedLanguageOverridesEveryChoice)
{
    writeSettings(systemSettingsFile(), "ForceLang=FR\n");
    writeSettings(userSettingsFile(), "LangNo=de\n");
    const ProbeRun r = run(APP_PROBE, "forced", "de_DE.UTF-8");
    EXPECT_EQ(r["language"], "fr");
    EXPECT_EQ(r["close"], "Fermer");
    EXPECT_EQ(r["signals"], "1");
    EXPECT_EQ(r["combo"], "Français|fr");
    EXPECT_EQ(r["comboCurrent"], "0");
    EXPECT_EQ(r["comboEnabled"], "0");
}

// A forced code is not checked against the known languages: "xx" becomes the current language and
// is stored, while the combo box has no entry to offer for it.
TEST_F(ApplicationProcess, ForcedUnknownLanguageIsUsedAsIsWithWarnings)
{
    writeSettings(systemSettingsFile(), "ForceLang=xx\n");
    const ProbeRun r = run(APP_PROBE, "forced", "de_DE.UTF-8");
    EXPECT_EQ(r["language"], "xx");
    EXPECT_EQ(r["signals"], "1");
    EXPECT_EQ(r["combo"], "");
    EXPECT_EQ(r["comboEnabled"], "0");
    EXPECT_TRUE(contains(readWholeFile(userSettingsFile()), "LangNo=xx"));

    // Start-up: the toolkit layer falls back to the installed directory and names it.
    const std::string startUp = r.process.err.substr(0, r.process.err.find("@switch"));
    // Collected from the log before the "@switch" marker only, so warnings from the later part of
    // the scenario do not disturb the count of three.
    std::vector<std::string> warnings;
    for (const auto &line : splitLines(startUp))
        if (contains(line, "[wrn] [lib.kernel] Error loading translation:  \""))
            warnings.push_back(line);
    ASSERT_EQ(warnings.size(), 3u) << r.process.err;
    EXPECT_TRUE(contains(warnings[0], "/qt_xx.qm\"")) << warnings[0];
    // A quoted path beginning with ":/" would be a resource. The first warning must name a
    // directory on disk, whereas the next two stay within the resources.
    EXPECT_FALSE(contains(warnings[0], "\":/")) << warnings[0];
    EXPECT_TRUE(contains(warnings[1], "\"" + kQmDir + "kestolib_xx.qm\"")) << warnings[1];
    EXPECT_TRUE(contains(warnings[2], "\"" + kQmDir + "vyro_for_ae_xx.qm\"")) << warnings[2];
}

// The number of load messages per step shows whether files were really read again: three for
// "first", none for "same", and three for "upper", where the printed counter also moves from 1 to
// 2.
TEST_F(ApplicationProcess, SwitchingReloadsOnlyForAnotherArgument)
{
    const ProbeRun r = run(APP_PROBE, "switching", "C");
    EXPECT_EQ(r["afterFirst"], "1");
    EXPECT_EQ(countOf(r.logOfStep("first"), "Loaded translation: "), 3u);
    EXPECT_EQ(r["afterSame"], "1");
    EXPECT_EQ(countOf(r.logOfStep("same"), "Loaded translation: "), 0u) << r.logOfStep("same");
    EXPECT_EQ(r["afterUpper"], "2");
    EXPECT_EQ(countOf(r.logOfStep("upper"), "Loaded translation: "), 3u);
    EXPECT_EQ(r["language"], "cn");
    EXPECT_EQ(r["close"], "关闭");
    EXPECT_EQ(r["combo"], "English|en,Deutsch|de,Français|fr,Español|es,Italiano|it,"
                          "Português|pt,日本語|jp,简体中文|cn,Русский|ru");
    // Positions count from zero in the list above: English is 0, Japanese 6 and Chinese 7.
    EXPECT_EQ(r["comboCurrent"], "7");
    EXPECT_EQ(r["comboEnabled"], "1");
}

// Runs the same scenario as the previous test, but in the probe without the list. "cn" disappears
// from the combo box, and the language remains "en" at position 0.
TEST_F(ApplicationProcess, WithoutTheLanguageListChineseIsNotAvailable)
{
    const ProbeRun r = run(APP_PROBE_BARE, "switching", "C");
    EXPECT_EQ(r["language"], "en");
    EXPECT_EQ(r["combo"], "English|en,Deutsch|de,Français|fr,Español|es,Italiano|it,"
                          "Português|pt,日本語|jp,Русский|ru");
    EXPECT_EQ(r["comboCurrent"], "0");
}

// The language list arrives as hexadecimal digits, so white space or line ends in it would survive
// the line-based output and fail the comparison. Its nine codes, with three files for each
// language, match the 27 loaded files.
TEST_F(ApplicationProcess, CompiledInResources)
{
    const ProbeRun r = run(APP_PROBE, "resources", "C");
    EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(r["langTxtHex"])).toStdString(),
              "en de fr es it pt jp ru cn");
    EXPECT_EQ(r["qmLoaded"], "27");
    EXPECT_EQ(r["qmFailed"], "");
    EXPECT_EQ(r["pngs"], "16:16x16,24:24x24,32:32x32,48:48x48,64:64x64,96:96x96,128:128x128,256:0x0");
    EXPECT_EQ(r["has256"], "0");
    EXPECT_EQ(r["iconSizes"], "16x16,24x24,32x32,48x48,64x64,96x96,128x128");
    EXPECT_EQ(r["afterQtDe"], "0");
    EXPECT_EQ(r["afterKestolibDe"], "0");
    EXPECT_EQ(r["afterLangTxt"], "1");
}

// Compared with the plain probe's list, 40x40 is the one size added. Other decoy images must leave
// no trace in the list.
TEST_F(ApplicationProcess, IconTakesOnlyFilesNamedAfterTheProductWithSquareSizes)
{
    const ProbeRun r = run(APP_PROBE_DECOYS, "resources", "C");
    EXPECT_EQ(r["iconSizes"], "16x16,24x24,32x32,40x40,48x48,64x64,96x96,128x128");
}

// In "outer,inner,outerEnd" the inner work ends before the outer work continues, so a nested call
// runs in place; deferred work would come last. An exception thrown by the work reaches the
// caller, and work handed over afterwards still runs.
TEST_F(ApplicationProcess, WorkHandedToTheGuiThread)
{
    const ProbeRun r = run(APP_PROBE, "threads", "C");
    EXPECT_EQ(r["dialogResult"], "1024");
    EXPECT_EQ(r["dialogReturnedAfterClick"], "1");
    EXPECT_EQ(r["workerCalls"], "400");
    EXPECT_EQ(r["workerCallsOffGui"], "0");
    EXPECT_EQ(r["workerMaxConcurrent"], "1");
    EXPECT_EQ(r["nestedOrder"], "outer,inner,outerEnd");
    EXPECT_EQ(r["emptyReturnedWhileBusy"], "1");
    EXPECT_EQ(r["caught"], "thrown on the GUI thread");
    EXPECT_EQ(r["ranAfterThrow"], "1");
    EXPECT_EQ(r["quitting"], "1");
}

// The groups value shows how prefix and group are joined: the slash appears only when both are
// present, so (p,) gives "p" without a trailing slash and (p,g) gives "p/g".
TEST_F(ApplicationProcess, StyleScaleSettingsViewsAndFileOpen)
{
    const ProbeRun r = run(APP_PROBE, "misc", "C");
    EXPECT_EQ(r["scaleSignals"], "| 1.5 | nan | nan");
    EXPECT_EQ(r["styleChanged"], "1");
    EXPECT_EQ(r["groups"], "(,)= (p,)=p (,g)=g (p,g)=p/g");
    EXPECT_EQ(r["groupValue"], "7");
    EXPECT_EQ(r["pendingAfterMissing"], "");
    EXPECT_EQ(r["pendingNoTarget"], "1");
    EXPECT_EQ(r["pendingDestroyedTarget"], "2");
    EXPECT_EQ(r["liveHandled"], "1");
    EXPECT_EQ(r["liveReceived"], "1");
    EXPECT_EQ(r["pendingLiveTarget"], "2");
}

// The rule either overwrites the two-letter code or leaves the earlier one in place, so each row
// starts from a known code. "de_DE" turns "en" into "de", while "de-DE", "DE_de" and "de_D" leave
// "en" unchanged.
TEST(SystemLanguageRule, TakesTheLanguageOfLanguageUnderscoreCountry)
{
    struct Case {
        const char *name, *earlier, *result;
    };
    const Case cases[] = {
        {"de_DE", "en", "de"}, {"de-DE", "en", "en"}, {"de", "fr", "fr"},
        {"C", "en", "en"},     {"pt_BR", "en", "pt"}, {"DE_de", "en", "en"},
        {"", "de", "de"},      {"ja_JP", "en", "ja"}, {"de_D", "en", "en"},
    };
    for (const Case &c : cases) {
        // The buffer is filled afresh for each row with two letters and a terminator, since the
        // rule writes into it and EXPECT_STREQ needs the terminator.
        char code[3] = {c.earlier[0], c.earlier[1], '\0'};
        Kesto::applySystemLanguageRule(QString::fromUtf8(c.name), code);
        EXPECT_STREQ(code, c.result) << c.name;
    }
}

} // namespace
