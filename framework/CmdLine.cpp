/*
 * Answers a few informational options from the command line. handleCommandLine() has
 * removeOption() take each known option out of argv; on a hit it runs the print function paired
 * with that option in a table, flushes the output and returns true. The caller's argv array is
 * reordered in place and its argc changed through the reference, so code that reads the arguments
 * later sees only what is left.
 */
#include "framework/CmdLine.h"

#include "framework/Locations.h"
#include "framework/ProductIdentity.h"

#include <QLibraryInfo>

#include <fmt/core.h>

#include <cstdio>
#include <cstring>

namespace Kesto {

namespace {

// Moves the first argument equal to the option behind the others and drops it from
// the count. Only argv[1] .. argv[argc - 1] are read.
bool removeOption(int &argc, char **argv, const char *option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) != 0)
            continue;
        char *found = argv[i];
        for (int j = i; j < argc - 1; ++j)
            argv[j] = argv[j + 1];
        // Keeps the removed pointer in the array, behind the new count: {p, --qt, a, b} with argc
        // 4 becomes {p, a, b, --qt} with argc 3. One call removes one occurrence.
        argv[argc - 1] = found;
        --argc;
        return true;
    }
    return false;
}

void printVersion()
{
    fmt::print("{:s}\n", versionString().toStdString());
}

void printLocations()
{
    // dirName() cannot give nullptr here, as allDirs() is filled from the same name table.
    for (Dir dir : Locations::allDirs()) {
        const char *name = Locations::dirName(dir);
        const auto dirs = Locations::dirs(dir);
        if (dirs.size() == 1) {
            fmt::print("Dir::{:s} = {:s}\n", name, dirs.front().toStdString());
            continue;
        }
        fmt::print("Dir::{:s} = [\n", name);
        for (const QString &d : dirs)
            fmt::print("  {:s}\n", d.toStdString());
        fmt::print("]\n");
    }
}

void printQtPaths()
{
    struct Entry {
        const char *name;
        QLibraryInfo::LibraryLocation location;
    };
    static constexpr Entry kLocations[] = {
        {"PrefixPath", QLibraryInfo::PrefixPath},
        {"DocumentationPath", QLibraryInfo::DocumentationPath},
        {"HeadersPath", QLibraryInfo::HeadersPath},
        {"LibrariesPath", QLibraryInfo::LibrariesPath},
        {"LibraryExecutablesPath", QLibraryInfo::LibraryExecutablesPath},
        {"BinariesPath", QLibraryInfo::BinariesPath},
        {"PluginsPath", QLibraryInfo::PluginsPath},
        {"ImportsPath", QLibraryInfo::ImportsPath},
        {"Qml2ImportsPath", QLibraryInfo::Qml2ImportsPath},
        {"ArchDataPath", QLibraryInfo::ArchDataPath},
        {"DataPath", QLibraryInfo::DataPath},
        {"TranslationsPath", QLibraryInfo::TranslationsPath},
        {"ExamplesPath", QLibraryInfo::ExamplesPath},
        {"TestsPath", QLibraryInfo::TestsPath},
        {"SettingsPath", QLibraryInfo::SettingsPath},
    };
    fmt::print("QLibraryInfo paths:\n");
    for (const auto &entry : kLocations)
        fmt::print("{:s} => {:s}\n", entry.name, QLibraryInfo::location(entry.location).toStdString());
}

} // namespace

bool handleCommandLine(int &argc, char **&argv)
{
    if (argc < 2)
        return false;
    removeOption(argc, argv, "--console");

    struct Informational {
        const char *option;
        void (*print)();
    };
    // The order is the priority: for "--qt --version" the version is printed and --qt stays among
    // the arguments.
    static constexpr Informational kOptions[] = {
        {"--version", &printVersion},
        {"--locations", &printLocations},
        {"--qt", &printQtPaths},
    };
    for (const auto &entry : kOptions) {
        // Removing --console may have left just the program name.
        if (argc < 2)
            return false;
        if (removeOption(argc, argv, entry.option)) {
            entry.print();
            // The report is written out before returning, however the caller then ends the
            // process.
            std::fflush(stdout);
            return true;
        }
    }
    return false;
}

} // namespace Kesto
