#pragma once

#include <QString>

namespace Kesto {

// Two-letter code of the system's first preferred language, or "en". The code lives in
// one process-wide buffer: a later call that finds no usable language returns the code
// an earlier call found.
const char *systemLanguage();

// The rule behind systemLanguage: when `name` starts with two lower-case letters, '_'
// and two upper-case letters ("de_DE"), those two letters replace `code`; otherwise
// `code` keeps its earlier value. `code` is NUL-terminated.
void applySystemLanguageRule(const QString &name, char (&code)[3]);

} // namespace Kesto
