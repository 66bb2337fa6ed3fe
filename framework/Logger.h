#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

class QLoggingCategory;
class QMessageLogContext;

namespace Kesto {

// The process-wide logging back end. It filters Qt logging categories by rules
// (defaults, $KESTO_LOG_RULES, then the "common" and the application's sections of
// "LogRules.txt") and writes every message that passes to the system log, to standard
// error and to a log file that begins with a header describing the process.
class Logger {
public:
    // The log file to use, as UTF-8 (nullptr means ""). Counts only when called before
    // the first message is handled; an empty path writes no file at all.
    static void setLogFilePath(const char *path);

    // Reads the rules and installs the category filter and the message handler. Only
    // the first call does anything; later calls return at once.
    static void init();

    // Appends the valid rules of a rule text to the rule list. Used while init reads
    // its sources; the rules must not change once the filter is installed.
    static void addRules(const char *text, std::size_t length);

    // Installed as Qt's category filter. Qt calls it under its registry lock, so it
    // neither logs nor creates categories.
    static void categoryFilter(QLoggingCategory *category);

    // Installed as Qt's message handler; may be entered from any thread.
    static void messageHandler(QtMsgType type, const QMessageLogContext &context,
                               const QString &message);

    // Writes the closing line and closes the file; runs at process exit. Messages that
    // come later (from static destructors) still reach the system log and stderr.
    static void shutdown();
};

} // namespace Kesto
