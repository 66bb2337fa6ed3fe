#pragma once

namespace Kesto::Platform {

// Writes one line to the system log; priority is one of syslog's LOG_* levels.
using SystemLogWriter = void (*)(int priority, const char *line);

// The writer every system-log line goes through: syslog() as LOG_USER unless replaced.
void writeSystemLog(int priority, const char *line);

// Test seams: only tests call these.

// Replaces the writer (nullptr restores syslog) and returns the one it replaces, to capture
// or drop the lines; the swap is atomic, so logging threads may be running.
SystemLogWriter setSystemLogWriterForTesting(SystemLogWriter writer);

} // namespace Kesto::Platform
