#pragma once

#include <QLoggingCategory>

namespace Kesto::DataStorage {

// The storage's logging category "lib.ds". Made on first use (thread-safe) and
// destroyed at process exit.
const QLoggingCategory &dsLog();

} // namespace Kesto::DataStorage
