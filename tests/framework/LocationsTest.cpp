/*
 * Checks which directories belong to each kind of location, how files are looked up in them and
 * how directories are created. The table tests pass a hand-made Bases to dirsFor() and compare
 * path strings, so they depend on neither the machine's folders nor its environment. The bundle
 * tests derive the resource directory from an executable's path. The disk tests redirect the log
 * kind to a temporary directory through XDG_STATE_HOME and restore the variable afterwards,
 * because the whole test process shares it.
 */
#include "framework/Locations.h"
#include "framework/platform/ExecutablePath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using Kesto::Dir;
using Kesto::Locations::Bases;
using List = std::vector<QString>;

// Only the home depends on the argument. The XDG members stay empty, so the defaults below the
// home apply until a test sets them.
Bases basesUnder(const QString &tmp)
{
    Bases bases;
    bases.resources = QStringLiteral("/opt/V.app/Contents/Resources");
    bases.home = tmp + QStringLiteral("/h");
    bases.desktop = QStringLiteral("/d/Desktop");
    bases.documents = QStringLiteral("/d/Documents");
    bases.downloads = QStringLiteral("/d/Downloads");
    return bases;
}

// The order within each list matters as well as its content: user directories come before common
// ones, and those before the installed resources.
TEST(Locations, TableOfEveryKindUnderALinuxHome)
{
    const QString t = QStringLiteral("/tmp/x");
    const QString r = QStringLiteral("/opt/V.app/Contents/Resources");
    const QString user = t + QStringLiteral("/h/.local/share/KESTO/Vyro Video");
    const QString common = QStringLiteral("/usr/local/share/KESTO/Vyro Video");
    const QString shared = QStringLiteral("/var/lib/KESTO");

    // Some entries build on others: Presets is the UserPresets list followed by the KestoPresets
    // list. Cache is a neighbour of the user directory, ending in "Vyro Video.x64", and not a
    // folder inside it.
    const std::map<Dir, List> expected = {
        {Dir::InstalledData, {r}},
        {Dir::UserData, {user, common}},
        {Dir::CommonData, {common, r}},
        {Dir::CommonDoc, {shared}},
        {Dir::Log, {t + QStringLiteral("/h/.local/state/KESTO/Logs"), QStringLiteral("/var/log/KESTO"), shared}},
        {Dir::Binaries, {r}},
        {Dir::Help, {r + QStringLiteral("/help")}},
        {Dir::Config, {t + QStringLiteral("/h/.config"), QStringLiteral("/etc/xdg")}},
        {Dir::NN, {r}},
        {Dir::Cache, {user + QStringLiteral(".x64")}},
        {Dir::Textures, {r}},
        {Dir::Presets, {user + QStringLiteral("/Presets"), user, r + QStringLiteral("/Presets")}},
        {Dir::UserPresets, {user + QStringLiteral("/Presets"), user}},
        {Dir::KestoPresets, {r + QStringLiteral("/Presets")}},
        {Dir::FramePacks, {shared, r}},
        {Dir::KestoActions, {r + QStringLiteral("/Presets/Actions")}},
        {Dir::UserActions, {user + QStringLiteral("/Actions")}},
        {Dir::Plugins, {r + QStringLiteral("/plugins")}},
        {Dir::ColorProfiles, {QStringLiteral("/usr/local/share/color/icc"), QStringLiteral("/usr/share/color/icc")}},
        {Dir::UserDesktop, {QStringLiteral("/d/Desktop")}},
        {Dir::UserDocuments, {QStringLiteral("/d/Documents")}},
        {Dir::UserDownloads, {QStringLiteral("/d/Downloads")}},
    };

    const Bases bases = basesUnder(t);
    // The loop visits only what allDirs() returns, so a kind left out there would go unchecked
    // without this count.
    ASSERT_EQ(Kesto::Locations::allDirs().size(), 22u);
    for (Dir dir : Kesto::Locations::allDirs()) {
        SCOPED_TRACE(Kesto::Locations::dirName(dir));
        // Stops with a clear failure for a kind that the table lacks; at() would throw instead.
        ASSERT_EQ(expected.count(dir), 1u);
        EXPECT_EQ(Kesto::Locations::dirsFor(dir, bases), expected.at(dir));
    }
}

// An absolute state or data base replaces the default below the home, and the fixed subdirectories
// are appended to it. The relative configuration base is ignored, giving /tmp/x/h/.config.
TEST(Locations, XdgBasesCountOnlyWhenAbsolute)
{
    Bases bases = basesUnder(QStringLiteral("/tmp/x"));
    bases.xdgStateHome = QStringLiteral("/tmp/x/s");
    bases.xdgDataHome = QStringLiteral("/tmp/x/data");
    bases.xdgConfigHome = QStringLiteral("relative/config");
    EXPECT_EQ(Kesto::Locations::dirsFor(Dir::Log, bases).front(), QStringLiteral("/tmp/x/s/KESTO/Logs"));
    EXPECT_EQ(Kesto::Locations::dirsFor(Dir::UserData, bases).front(),
              QStringLiteral("/tmp/x/data/KESTO/Vyro Video"));
    EXPECT_EQ(Kesto::Locations::dirsFor(Dir::Config, bases).front(), QStringLiteral("/tmp/x/h/.config"));

    // The same member that took effect as an absolute path is now relative, so the log directory
    // returns to its default below the home.
    bases.xdgStateHome = QStringLiteral("s");
    EXPECT_EQ(Kesto::Locations::dirsFor(Dir::Log, bases).front(),
              QStringLiteral("/tmp/x/h/.local/state/KESTO/Logs"));
}

// With an empty base the parts are joined without a leading slash: the result is "help" and not
// "/help", which would point at the root of the file system.
TEST(Locations, EmptyHomeGivesRelativeUserPaths)
{
    const Bases empty;
    for (Dir dir : {Dir::UserData, Dir::Cache, Dir::Presets, Dir::UserPresets, Dir::UserActions}) {
        SCOPED_TRACE(Kesto::Locations::dirName(dir));
        // Only the beginning is compared, because these kinds append different endings, such as
        // ".x64" for the cache and "/Presets" for presets.
        EXPECT_TRUE(Kesto::Locations::dirsFor(dir, empty).front().startsWith(
            QStringLiteral(".local/share/KESTO/Vyro Video")));
    }
    EXPECT_EQ(Kesto::Locations::dirsFor(Dir::Log, empty).front(), QStringLiteral(".local/state/KESTO/Logs"));
    EXPECT_EQ(Kesto::Locations::dirsFor(Dir::Help, empty).front(), QStringLiteral("help"));
}

// Two directory levels are dropped only when they are exactly Contents/Linux-x86-64; otherwise the
// executable's own directory is the bundle. In the last case nothing remains above Contents, and
// the result is "/" rather than an empty string.
TEST(Locations, BundleOfAnExecutable)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/x/V.app/Contents/Linux-x86-64/V", "/x/V.app"},
        {"/x/bin/t", "/x/bin"},
        {"/x/Contents/MacOS/t", "/x/Contents/MacOS"},
        {"/x/Other/Linux-x86-64/V", "/x/Other/Linux-x86-64"},
        {"/Contents/Linux-x86-64/V", "/"},
    };
    for (const auto &[exe, bundle] : cases)
        EXPECT_EQ(Kesto::Platform::bundleDirForExecutable(exe), bundle) << exe;
}

// The test program is expected to lie outside a Contents/Linux-x86-64 directory, so its own
// directory serves as the bundle, with Contents/Resources added below it.
TEST(Locations, ResourcesSitInTheBundleOfThisProgram)
{
    const QString exeDir = QFileInfo(QString::fromStdString(Kesto::Platform::executablePath())).path();
    EXPECT_EQ(Kesto::Locations::bundlePath(), exeDir);
    EXPECT_EQ(Kesto::Locations::resourcesDir(), exeDir + QStringLiteral("/Contents/Resources"));
}

TEST(Locations, ValuesOutsideTheTableAndReadOnlyKindsThrow)
{
    // Value 5 has no kind, and 23 and -1 lie outside the table. dirs() reports such a value by
    // throwing, while dirName() answers with a null pointer.
    for (int value : {5, 23, -1}) {
        try {
            Kesto::Locations::dirs(static_cast<Dir>(value));
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // values be tried.
            ADD_FAILURE() << "no exception for " << value;
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "Locations::dirs(): unhandled value");
        }
        EXPECT_EQ(Kesto::Locations::dirName(static_cast<Dir>(value)), nullptr);
    }
    // Asking for a writable directory of a read-only kind is a logic_error, unlike the
    // runtime_error for an unknown value, and the message names the kind.
    const std::pair<Dir, const char *> readOnly[] = {
        {Dir::InstalledData, "Locations::writable(InstalledData) called; it's RO"},
        {Dir::Binaries, "Locations::writable(Binaries) called; it's RO"},
    };
    for (const auto &[dir, text] : readOnly) {
        try {
            Kesto::Locations::writable(dir);
            ADD_FAILURE() << "no exception for " << text;
        } catch (const std::logic_error &e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
}

// XDG_STATE_HOME is read on every call, so one process can point the log kind at
// temporary directories without touching the real home.
class LocationsOnDisk : public ::testing::Test {
protected:
    // The old value is copied into a string before setenv, because the pointer from getenv may no
    // longer be valid once the variable changes. The directory "s" is not created here, which lets
    // a test observe its creation.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        const char *old = std::getenv("XDG_STATE_HOME");
        hadState = old != nullptr;
        if (hadState)
            oldState = old;
        ::setenv("XDG_STATE_HOME", qPrintable(tmp.filePath(QStringLiteral("s"))), 1);
    }
    // Puts the variable back so that later tests in this process see the environment they started
    // with.
    void TearDown() override
    {
        if (hadState)
            ::setenv("XDG_STATE_HOME", oldState.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    QTemporaryDir tmp;
    // Tells a variable that was unset from one set to an empty string; oldState alone would be
    // empty in both cases.
    bool hadState = false;
    std::string oldState;
};

TEST_F(LocationsOnDisk, WritableLogCreatesTheUserLogDirectory)
{
    const QString expected = tmp.filePath(QStringLiteral("s/KESTO/Logs"));
    // Confirms the starting point, so that the directory found below must have been made by
    // writable(), together with its two missing parents.
    ASSERT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(Kesto::Locations::writable(Dir::Log), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // Asking again finds it in place.
    EXPECT_EQ(Kesto::Locations::writable(Dir::Log), expected);
}

// The first search runs before the log directory exists and must give an empty result, not an
// error. The second finds an empty file, so existence counts and not content. fileName() returns
// the path given to the constructor, which makes the comparison cover the full path.
TEST_F(LocationsOnDisk, FindPrefersTheUserCopyAndGivesEmptyWithoutOne)
{
    const QString name = QStringLiteral("LogRules.txt");
    EXPECT_EQ(Kesto::Locations::find(Dir::Log, name), QString());

    const QString logs = Kesto::Locations::writable(Dir::Log);
    QFile file(logs + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(Kesto::Locations::find(Dir::Log, name), file.fileName());
}

// Directory "a" exists without an entry "n", so the search moves on and stops at "b" although "c"
// holds one too. "n" is a directory here, so the search is not limited to plain files. An empty
// list gives an empty result.
TEST_F(LocationsOnDisk, FirstExistingTakesTheEarliestDirectoryHoldingTheName)
{
    QDir root(tmp.path());
    for (const char *d : {"a", "b", "c", "b/n", "c/n"})
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(d)));
    const List dirs = {tmp.filePath(QStringLiteral("a")), tmp.filePath(QStringLiteral("b")),
                       tmp.filePath(QStringLiteral("c"))};
    EXPECT_EQ(Kesto::Locations::firstExisting(dirs, QStringLiteral("n")), tmp.filePath(QStringLiteral("b/n")));
    EXPECT_EQ(Kesto::Locations::firstExisting(dirs, QStringLiteral("missing")), QString());
    EXPECT_EQ(Kesto::Locations::firstExisting({}, QStringLiteral("n")), QString());
}

// A file that already occupies the name is neither replaced nor reported by an exception. For the
// free name p/q/r the missing parents are created along with the last directory.
TEST_F(LocationsOnDisk, EnsureDirExistsLeavesAFileOfThatNameAlone)
{
    const QString path = tmp.filePath(QStringLiteral("plain"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    Kesto::Locations::ensureDirExists(path);
    EXPECT_TRUE(QFileInfo(path).isFile());

    const QString deep = tmp.filePath(QStringLiteral("p/q/r"));
    Kesto::Locations::ensureDirExists(deep);
    EXPECT_TRUE(QFileInfo(deep).isDir());
}

} // namespace
