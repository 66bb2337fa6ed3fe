#pragma once

#include <QString>

namespace Kesto {

// The identity of this build. Everything that names the product or the maker reads it
// through these functions; they hold no state, so any thread may call them at any time,
// also before the application object exists.

// Kind of program the framework is built into; the render server is kind 1.
int appKind();

// Product number; the message box picks its frameless look by comparing it with 15.
int productNumber();

// Display name: settings application name, data directories, icon and translation stems.
QString productName();

// Version banner printed by --version and the log header.
QString versionString();

// Version of the program's bundle (the project version, e.g. "1.3.153"); the log
// header prints it in front of the version banner.
QString bundleVersion();

// Settings organisation and the application's organisation name.
QString organizationName();

// Base name of the application's own translation files: NUL-terminated, zero at start.
// Start-up writes it before the application object exists; the language switch reads it.
constexpr int kTranslationBaseNameSize = 128;
extern char translationBaseName[kTranslationBaseNameSize];

} // namespace Kesto
