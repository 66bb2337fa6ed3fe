/*
 * Maps each kind of directory to an ordered list of paths. dirs() gathers the bases of the
 * process, adds a toolkit lookup for the user folders, and hands them to dirsFor(), which computes
 * the list without reading the environment or the disk. writable() takes the front of that list
 * and find() walks through it, so the order in dirsFor() decides both where files are written and
 * which copy wins a search. The bundle, resources and home paths are looked up on first use and
 * then kept for the life of the process.
 */
#include "framework/Locations.h"

#include "framework/KernelUtils.h"
#include "framework/ProductIdentity.h"
#include "framework/platform/ExecutablePath.h"
#include "framework/platform/HomeDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>
#include <string>

namespace Kesto::Locations {

namespace {

// The one Linux directory table. The maker's word "KESTO" is spelled out on purpose:
// these are file-system names, not the settings organisation. Plain literals, so the
// table still works for messages logged by static destructors at exit. The length comes
// from the array: the constructor that measures with strlen is not constexpr everywhere.
template <std::size_t N>
constexpr QLatin1String literal(const char (&text)[N])
{
    // N counts the terminating null: "KESTO" is a char[6] and gets length 5.
    return QLatin1String(text, int(N - 1));
}

constexpr QLatin1String kMakerDir = literal("KESTO");
constexpr QLatin1String kCommonRoot = literal("/usr/local/share/KESTO");
constexpr QLatin1String kSharedDir = literal("/var/lib/KESTO");
constexpr QLatin1String kSystemLogDir = literal("/var/log/KESTO");
constexpr QLatin1String kSystemConfigDir = literal("/etc/xdg");
constexpr QLatin1String kLocalColorProfiles = literal("/usr/local/share/color/icc");
constexpr QLatin1String kSystemColorProfiles = literal("/usr/share/color/icc");

struct DirEntry {
    Dir dir;
    const char *name;
};

// A new kind needs an entry here besides its case in dirsFor(); without one allDirs() leaves it
// out and dirName() gives nullptr.
constexpr DirEntry kDirNames[] = {
    {Dir::InstalledData, "InstalledData"},
    {Dir::UserData, "UserData"},
    {Dir::CommonData, "CommonData"},
    {Dir::CommonDoc, "CommonDoc"},
    {Dir::Log, "Log"},
    {Dir::Binaries, "Binaries"},
    {Dir::Help, "Help"},
    {Dir::Config, "Config"},
    {Dir::NN, "NN"},
    {Dir::Cache, "Cache"},
    {Dir::Textures, "Textures"},
    {Dir::Presets, "Presets"},
    {Dir::UserPresets, "UserPresets"},
    {Dir::KestoPresets, "KestoPresets"},
    {Dir::FramePacks, "FramePacks"},
    {Dir::KestoActions, "KestoActions"},
    {Dir::UserActions, "UserActions"},
    {Dir::Plugins, "Plugins"},
    {Dir::ColorProfiles, "ColorProfiles"},
    {Dir::UserDesktop, "UserDesktop"},
    {Dir::UserDocuments, "UserDocuments"},
    {Dir::UserDownloads, "UserDownloads"},
};

// An empty or relative value yields the fallback below home: with home /home/u and ".config" that
// is /home/u/.config.
QString xdgOr(const QString &value, const QString &home, const char *fallback)
{
    if (value.startsWith(QLatin1Char('/')))
        return value;
    return joinPath(home, QLatin1String(fallback));
}

QString userDirFor(const Bases &bases)
{
    const QString dataHome = xdgOr(bases.xdgDataHome, bases.home, ".local/share");
    return joinPath(joinPath(dataHome, kMakerDir), productName());
}

// Independent of Bases, so callers that feed their own still get this fixed path.
QString commonDir()
{
    return joinPath(kCommonRoot, productName());
}

// The cached bases are never freed: the logger may still need them for a message
// written by a static destructor after the function-local statics are gone.
const QString &cachedBundlePath()
{
    static const QString *path = new QString(QString::fromStdString(
        Platform::bundleDirForExecutable(Platform::executablePath())));
    return *path;
}

const QString &cachedResourcesDir()
{
    static const QString *path =
        new QString(joinPath(cachedBundlePath(), QStringLiteral("Contents/Resources")));
    return *path;
}

const QString &cachedHomeDir()
{
    static const QString *path = new QString(Platform::lookUpHomeDirectory());
    return *path;
}

[[noreturn]] void throwUnhandled()
{
    throw std::runtime_error("Locations::dirs(): unhandled value");
}

} // namespace

const std::vector<Dir> &allDirs()
{
    static const std::vector<Dir> dirs = [] {
        std::vector<Dir> result;
        for (const auto &entry : kDirNames)
            result.push_back(entry.dir);
        return result;
    }();
    return dirs;
}

const char *dirName(Dir dir)
{
    for (const auto &entry : kDirNames)
        if (entry.dir == dir)
            return entry.name;
    return nullptr;
}

// Every case returns at least one entry, which writable() relies on when it takes front()
// unchecked. The first entry is the place for writing; the later ones count for find().
std::vector<QString> dirsFor(Dir dir, const Bases &bases)
{
    const QString &res = bases.resources;
    switch (dir) {
    case Dir::InstalledData:
    case Dir::Binaries:
    case Dir::NN:
    case Dir::Textures:
        return {res};
    case Dir::UserData:
        return {userDirFor(bases), commonDir()};
    case Dir::CommonData:
        return {commonDir(), res};
    case Dir::CommonDoc:
        return {kSharedDir};
    case Dir::Log:
        return {joinPath(xdgOr(bases.xdgStateHome, bases.home, ".local/state"),
                         QStringLiteral("KESTO/Logs")),
                kSystemLogDir, kSharedDir};
    case Dir::Help:
        return {joinPath(res, QStringLiteral("help"))};
    case Dir::Config:
        return {xdgOr(bases.xdgConfigHome, bases.home, ".config"), kSystemConfigDir};
    // A user directory /home/u/.local/share/KESTO/App gives /home/u/.local/share/KESTO/App.x64, a
    // sibling and not a child.
    case Dir::Cache:
        // Directly behind the user directory, without a separator.
        return {userDirFor(bases) + QStringLiteral(".x64")};
    // Three entries in the end: Presets in the user directory, the user directory itself, then the
    // bundled presets, so user files win.
    case Dir::Presets: {
        auto result = dirsFor(Dir::UserPresets, bases);
        for (auto &d : dirsFor(Dir::KestoPresets, bases))
            result.push_back(std::move(d));
        return result;
    }
    case Dir::UserPresets: {
        const QString user = userDirFor(bases);
        // New presets go into the subfolder; the second entry lets find() see those lying directly
        // in the user directory.
        return {joinPath(user, QStringLiteral("Presets")), user};
    }
    case Dir::KestoPresets:
        return {joinPath(res, QStringLiteral("Presets"))};
    case Dir::FramePacks:
        return {kSharedDir, res};
    case Dir::KestoActions:
        return {joinPath(res, QStringLiteral("Presets/Actions"))};
    case Dir::UserActions:
        return {joinPath(userDirFor(bases), QStringLiteral("Actions"))};
    case Dir::Plugins:
        return {joinPath(res, QStringLiteral("plugins"))};
    case Dir::ColorProfiles:
        return {kLocalColorProfiles, kSystemColorProfiles};
    case Dir::UserDesktop:
        // This and the next two kinds pass on what the caller filled in; bases straight from
        // currentBases() give one empty string.
        return {bases.desktop};
    case Dir::UserDocuments:
        return {bases.documents};
    case Dir::UserDownloads:
        return {bases.downloads};
    }
    // Reached only by a number without a case, such as Dir(5); the helper does not return, so no
    // value is needed here.
    throwUnhandled();
}

Bases currentBases()
{
    Bases bases;
    bases.resources = cachedResourcesDir();
    bases.home = cachedHomeDir();
    bases.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    bases.xdgStateHome = qEnvironmentVariable("XDG_STATE_HOME");
    bases.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    return bases;
}

std::vector<QString> dirs(Dir dir)
{
    Bases bases = currentBases();
    // The user folders come from the toolkit, which needs no application object; they
    // are asked for only when wanted since each lookup reads the user-dirs file.
    switch (dir) {
    case Dir::UserDesktop:
        bases.desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case Dir::UserDocuments:
        bases.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case Dir::UserDownloads:
        bases.downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        break;
    default:
        break;
    }
    return dirsFor(dir, bases);
}

QString writable(Dir dir)
{
    // Checked before any path is computed, so nothing is created for these kinds; both have a
    // table entry, so dirName() is not nullptr here.
    if (dir == Dir::InstalledData || dir == Dir::Binaries)
        throw std::logic_error(std::string("Locations::writable(") + dirName(dir)
                               + ") called; it's RO");
    // Copied, because the list is a temporary that dies with this statement.
    const QString path = dirs(dir).front();
    ensureDirExists(path);
    return path;
}

QString find(Dir dir, const QString &name)
{
    return firstExisting(dirs(dir), name);
}

QString bundlePath()
{
    return cachedBundlePath();
}

QString resourcesDir()
{
    return cachedResourcesDir();
}

QString homeDir()
{
    return cachedHomeDir();
}

// Same path as the front of the UserData list, but without creating it as writable(Dir::UserData)
// does.
QString userDataDir()
{
    return userDirFor(currentBases());
}

QString commonDataDir()
{
    return commonDir();
}

void ensureDirExists(const QString &path)
{
    // An empty path, which the toolkit can return for a user folder it cannot determine, is left
    // alone.
    if (path.isEmpty() || QFileInfo::exists(path))
        return;
    QDir().mkpath(path);
}

QString firstExisting(const std::vector<QString> &dirs, const QString &name)
{
    // Earlier directories win. An empty name finds the first directory that exists, since
    // joinPath("/a", "") gives "/a/".
    for (const QString &dir : dirs) {
        const QString candidate = joinPath(dir, name);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

} // namespace Kesto::Locations
