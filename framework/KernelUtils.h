#pragma once

#include <QLoggingCategory>
#include <QString>

namespace Kesto {

// The framework's logging category "lib.kernel". Made on first use (thread-safe) and
// destroyed at process exit.
const QLoggingCategory &kernelLog();

// Joins a directory and a name with exactly the separators given: an empty base yields
// the name, a base ending in '/' gets no second one, and the name is never touched
// (a leading '/' in it stays, giving two separators in a row).
QString joinPath(const QString &base, const QString &name);

} // namespace Kesto
