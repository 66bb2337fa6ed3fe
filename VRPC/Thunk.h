#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Kesto::VRPC {

// VRPC's own log, shared by the plug-in and the render server. Trace lines are written
// only when KESTO_RPC_LOG asks for them, error lines always; every line starts with
// "[<role>]: ". Each line is appended with one write() so that lines written by several
// threads and by both processes never interleave.

// Role letter of every line: 'S' at start, the plug-in sets 'M'.
extern std::atomic<char> thunkRole;
// Trace-log file (empty: not set) and the framework's log-file path handed on to the
// render server. Always zero-terminated.
constexpr size_t kThunkPathSize = 2048;
extern char thunkLogPath[kThunkPathSize];
extern char logFilePath[kThunkPathSize];

// Copies both paths, each cut to 2047 characters. Call before other threads write lines.
void setThunkPaths(const char* traceLogPath, const char* frameworkLogPath);

void thunkTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void thunkError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An error line that starts with the product header, then the user alert.
void thunkErrorToUser(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The alert alone.
void showStringToUser(const char* text);

// The plug-in's bundle as the product header sees it.
struct BundleInfo {
    bool hasInfo = false; // the bundle carries an Info dictionary
    // Key -> string value; a key present with a value that is not a string maps to nullopt.
    std::map<std::string, std::optional<std::string>> values;
};
// Finds the plug-in's bundle; returns nullopt when this process has none. Only the
// plug-in registers one; without it the header reads "[no bundle]".
using BundleLocator = std::function<std::optional<BundleInfo>()>;
void setBundleLocator(BundleLocator locator);

std::string bundleInfoString(const BundleInfo* bundle, const char* key);
std::string productVersionText();

// Where user alerts go. The default writes "VRPC Error: <text>" to stderr and syslog;
// it must return promptly, since the receiver thread may raise alerts. Returns the
// previous sink.
using AlertSink = std::function<void(const std::string& text)>;
AlertSink setAlertSink(AlertSink sink);

} // namespace Kesto::VRPC
