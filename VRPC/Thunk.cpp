/*
 * Formats log lines and user alerts and appends the lines to the file named by thunkLogPath. Trace
 * and error lines both go through writeLine, which puts the role prefix in front, and then
 * writeToSink, which opens and closes the file for every line. A user error builds its own text
 * under the product header, logs it whether or not tracing is on, and then hands the same text to
 * the alert sink.
 */
#include "VRPC/Thunk.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

namespace Kesto::VRPC {

std::atomic<char> thunkRole{'S'};
char thunkLogPath[kThunkPathSize] = {};
char logFilePath[kThunkPathSize] = {};

namespace {

constexpr size_t kLineLimit = 4095;      // characters of one trace or error line
constexpr size_t kUserTextLimit = 4093;  // characters of a user error before its "\n"
constexpr char kNoPathNotice[] = "!!! Log file for thunk is not set !!!\n";

// Guards the two hooks below. Callers copy a hook under the lock and run it after release, so a
// hook may itself call setAlertSink or raise an alert without deadlock.
std::mutex hookMutex;
BundleLocator bundleLocator;
AlertSink alertSink;

bool traceEnabledFromEnvironment()
{
    const char* value = std::getenv("KESTO_RPC_LOG");
    if (!value)
        return false;
    // Only the first one or two characters count: "off" disables and "on" enables, as does a
    // variable that is set but empty.
    switch (value[0]) {
    case '0':
    case 'N':
    case 'n':
        return false;
    case 'O':
    case 'o':
        return !(value[1] == 'F' || value[1] == 'f');
    default:
        return true;
    }
}

bool traceEnabled()
{
    // The environment is read once, at the first trace call; later changes to the variable have no
    // effect.
    static const bool enabled = traceEnabledFromEnvironment();
    return enabled;
}

void writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= size_t(n);
    }
}

void writeToSink(const char* line, size_t size)
{
    // Without a path the line itself is dropped and only the notice reaches stderr.
    if (thunkLogPath[0] == '\0') {
        writeAll(STDERR_FILENO, kNoPathNotice, sizeof kNoPathNotice - 1);
        return;
    }
    int fd = ::open(thunkLogPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    // One write per line: O_APPEND makes it land whole at the end of the file.
    ssize_t n;
    do {
        n = ::write(fd, line, size);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
}

void writeLine(const char* format, va_list args)
{
    char line[kLineLimit + 1];
    int prefix = std::snprintf(line, sizeof line, "[%c]: ", thunkRole.load());
    int message = std::vsnprintf(line + prefix, sizeof line - size_t(prefix), format, args);
    if (message < 0)
        message = 0;
    // vsnprintf returns the untruncated length, so it must be capped: a 5000-character message
    // after the 5-character prefix gives 5005, cut to 4095.
    size_t size = std::min(size_t(prefix) + size_t(message), kLineLimit);
    writeToSink(line, size);
}

void defaultAlert(const std::string& text)
{
    std::string line = "VRPC Error: " + text + "\n";
    writeAll(STDERR_FILENO, line.data(), line.size());
    ::syslog(LOG_ERR, "VRPC Error: %s", text.c_str());
}

} // namespace

void setThunkPaths(const char* traceLogPath, const char* frameworkLogPath)
{
    // A null path becomes an empty one, which writeToSink takes as not set.
    std::snprintf(thunkLogPath, kThunkPathSize, "%s", traceLogPath ? traceLogPath : "");
    std::snprintf(logFilePath, kThunkPathSize, "%s", frameworkLogPath ? frameworkLogPath : "");
}

void thunkTrace(const char* format, ...)
{
    if (!traceEnabled())
        return;
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

void thunkError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

void thunkErrorToUser(const char* format, ...)
{
    // The two extra bytes hold the newline and the terminator, so even a text cut to 4093
    // characters still ends its line.
    char text[kUserTextLimit + 2];
    std::string header = productVersionText() + "\n";
    size_t size = std::min(header.size(), kUserTextLimit);
    std::memcpy(text, header.data(), size);
    va_list args;
    va_start(args, format);
    int message = std::vsnprintf(text + size, kUserTextLimit + 1 - size, format, args);
    va_end(args);
    if (message > 0)
        size = std::min(size + size_t(message), kUserTextLimit);
    text[size] = '\n';
    writeToSink(text, size + 1);
    // The alert gets the text without the log line's newline.
    text[size] = '\0';
    showStringToUser(text);
}

void showStringToUser(const char* text)
{
    thunkTrace("Show string to user: %s\n", text);
    AlertSink sink;
    {
        std::lock_guard lock(hookMutex);
        sink = alertSink;
    }
    if (sink)
        sink(text);
    else
        defaultAlert(text);
}

void setBundleLocator(BundleLocator locator)
{
    std::lock_guard lock(hookMutex);
    bundleLocator = std::move(locator);
}

AlertSink setAlertSink(AlertSink sink)
{
    std::lock_guard lock(hookMutex);
    // The caller gets back an empty sink if the default was in force; passing an empty one
    // restores the default.
    std::swap(alertSink, sink);
    return sink;
}

std::string bundleInfoString(const BundleInfo* bundle, const char* key)
{
    if (!bundle)
        return "[no bundle]";
    if (!bundle->hasInfo)
        return "[no info]";
    auto it = bundle->values.find(key);
    if (it == bundle->values.end())
        return std::string("[No value for ") + key + "]";
    if (!it->second)
        return "[not a string]";
    return *it->second;
}

std::string productVersionText()
{
    BundleLocator locator;
    {
        std::lock_guard lock(hookMutex);
        locator = bundleLocator;
    }
    std::optional<BundleInfo> bundle;
    if (locator)
        bundle = locator();
    // Points into the local optional, which must outlive both lookups below.
    const BundleInfo* info = bundle ? &*bundle : nullptr;
    // The letter stays M in both processes: the header describes the plug-in.
    return "[M] Product: \t" + bundleInfoString(info, "CFBundleExecutable") + "\nVersion: \t\t"
        + bundleInfoString(info, "CFBundleVersion") + "\n";
}

} // namespace Kesto::VRPC
