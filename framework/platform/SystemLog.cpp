/*
 * Sends log lines through an atomic pointer to the current writer.
 */
#include "framework/platform/SystemLog.h"

#include <atomic>
#include <syslog.h>

namespace Kesto::Platform {

namespace {
// The fixed "%s" keeps percent signs in a line literal.
void writeToSyslog(int priority, const char *line)
{
    ::syslog(LOG_USER | priority, "%s", line);
}

std::atomic<SystemLogWriter> currentWriter{&writeToSyslog};
} // namespace

void writeSystemLog(int priority, const char *line)
{
    currentWriter.load(std::memory_order_acquire)(priority, line);
}

SystemLogWriter setSystemLogWriterForTesting(SystemLogWriter writer)
{
    // nullptr is never stored, so writeSystemLog needs no check.
    return currentWriter.exchange(writer ? writer : &writeToSyslog, std::memory_order_acq_rel);
}

} // namespace Kesto::Platform
