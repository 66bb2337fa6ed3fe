#pragma once

namespace Kesto {

// Takes the framework's options out of a program's arguments before anything else
// runs: "--console" is removed and ignored; the first of "--version", "--locations" and
// "--qt" (in that order, wherever it stands) prints its report to standard output and
// makes the function return true, upon which the caller exits with code 0. Removed
// options move behind the remaining arguments, which keep their order; argc is lowered
// accordingly. Writes no file and starts no logger.
bool handleCommandLine(int &argc, char **&argv);

} // namespace Kesto
