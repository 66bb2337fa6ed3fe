#pragma once

#include <QString>

#include <vector>

namespace Kesto {

// Kinds of files and where they live. The numbers are fixed: they are printed and
// compared across versions, and 5 is intentionally unused.
enum class Dir : int {
    InstalledData = 0,
    UserData = 1,
    CommonData = 2,
    CommonDoc = 3,
    Log = 4,
    Binaries = 6,
    Help = 7,
    Config = 8,
    NN = 9,
    Cache = 10,
    Textures = 11,
    Presets = 12,
    UserPresets = 13,
    KestoPresets = 14,
    FramePacks = 15,
    KestoActions = 16,
    UserActions = 17,
    Plugins = 18,
    ColorProfiles = 19,
    UserDesktop = 20,
    UserDocuments = 21,
    UserDownloads = 22,
};

namespace Locations {

// Every valid Dir, in the order of its value.
const std::vector<Dir> &allDirs();

// The kind's name as printed by --locations ("InstalledData", ...); nullptr for a value
// that is not a kind.
const char *dirName(Dir dir);

// The inputs the directory table is computed from. The real values come from
// currentBases(); tests feed their own. XDG values are used only when absolute.
struct Bases {
    QString resources;     // <bundle>/Contents/Resources
    QString home;          // may be empty: the user paths then become relative
    QString xdgDataHome;   // raw $XDG_DATA_HOME, empty when unset
    QString xdgStateHome;  // raw $XDG_STATE_HOME
    QString xdgConfigHome; // raw $XDG_CONFIG_HOME
    QString desktop;       // writable user folders, only read for their own kinds
    QString documents;
    QString downloads;
};

// The directory list of a kind, in search order, as a pure function of the bases.
// Throws std::runtime_error for a value that is not a kind.
std::vector<QString> dirsFor(Dir dir, const Bases &bases);

// The bases of this process: bundle, resources and home are looked up once and cached,
// the XDG variables are read on every call. The user folders are left empty.
Bases currentBases();

// The ordered directories of a kind (built anew on every call).
std::vector<QString> dirs(Dir dir);

// The first directory of a kind, created with its parents when missing; a failure to
// create it is left to the caller's later file operation. Throws std::logic_error for
// the read-only kinds InstalledData and Binaries.
QString writable(Dir dir);

// The first existing join of the kind's directories with a relative name, or "".
QString find(Dir dir, const QString &name);

QString bundlePath();
QString resourcesDir();
QString homeDir();
QString userDataDir();
QString commonDataDir();

// Creates the directory with all missing parents unless something of that name exists.
void ensureDirExists(const QString &path);

// The first join of a directory with the name that exists as a file or directory, or "".
QString firstExisting(const std::vector<QString> &dirs, const QString &name);

} // namespace Locations
} // namespace Kesto
